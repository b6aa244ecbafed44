#pragma once

#include <QDialog>
#include <QSize>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_design.h"
#include "platform/core/window_id.h"
#include "platform/store/ini_file.h"
#include "platform/window/control_events.h"
#include "platform/window/form.h"
#include "platform/window/help.h"
#include "settings/window_position.h"

namespace quillon::dialogs {

// The steps every dialog shares: laid out from its control table in the preferred font face at
// the designed 8 points, modal, on top of other windows, placed from its INI section when it
// opens and saved there when it closes, F1 and F12 showing the help. A dialog reacts to its
// controls' events in React; the frame itself holds no rule of any window.
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDesignedPoints = 8;

    DialogFrame(QWidget* parent, const DialogDesign& design, DialogServices& services,
                std::vector<platform::window::Control> table, std::string_view fontFace);

    // Shows the dialog modally and returns QDialog's result once it has closed.
    int Run();

    platform::window::Form& form() { return *form_; }
    template <class Widget = QWidget>
    Widget* Control(std::string_view label) const {
        return form_->Find<Widget>(label);
    }

protected:
    virtual void React(QWidget* control, platform::window::ControlEvent event) = 0;

    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SavePosition();
    void PositionChanged();

    DialogDesign design_;
    DialogServices& services_;
    platform::window::Form* form_;  // owned by this window
    bool opened_ = false;
    bool placing_ = false;
};

}  // namespace quillon::dialogs
