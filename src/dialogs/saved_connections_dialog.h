#pragma once

#include <optional>

#include "dialogs/dialog_frame.h"
#include "dialogs/saved_connections_window.h"
#include "platform/window/queue_models.h"

class QTreeView;

namespace quillon::dialogs {

// The saved connections window: the list of SavedConnectionsWindowLogic with "Select" and
// "Delete connection". Enter and a double click select.
class SavedConnectionsDialog final : public DialogFrame {
    Q_OBJECT
public:
    SavedConnectionsDialog(SavedConnectionsWindowLogic& logic,
                           settings::DBConnectionsFile& connections, DialogServices& services,
                           std::string_view fontFace, QWidget* parent = nullptr);

    // Opens the window; the picked record (also the file's current record), or nothing when
    // the window was closed without "Select".
    std::optional<settings::ConnectionRecord> Pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void React(QWidget* control, platform::window::ControlEvent event) override;
    void Display();

    settings::DBConnectionsFile& connections_;
    SavedConnectionsWindowLogic& logic_;
    platform::window::QueueListModel<ConnectionRow>* model_;
    QTreeView* list_;
};

// The saved connections window in pick mode: the picked record, or nothing.
std::optional<settings::ConnectionRecord> SavedConnectionsWindow(
    settings::DBConnectionsFile& connections, DialogServices& services, std::string_view fontFace,
    QWidget* parent = nullptr);

}  // namespace quillon::dialogs
