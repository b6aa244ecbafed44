#pragma once

#include "dialogs/alias_window.h"
#include "dialogs/dialog_frame.h"

namespace quillon::dialogs {

// The table alias window: one strip with the entry and three icon buttons. Enter in the entry
// sets the alias.
class AliasDialog final : public DialogFrame {
    Q_OBJECT
public:
    AliasDialog(AliasWindowLogic& logic, DialogServices& services, std::string_view fontFace,
                QWidget* parent = nullptr);

    // Opens the window; the number of the record that now holds the alias, or 0.
    std::int32_t RunAlias();

private:
    void React(QWidget* control, platform::window::ControlEvent event) override;

    AliasWindowLogic& logic_;
};

// The table alias window for one table: the number of the record that now holds its alias, or 0.
std::int32_t AliasWindow(settings::TablesAliasesFile& aliases, AliasedTable table,
                         DialogServices& services, std::string_view fontFace,
                         QWidget* parent = nullptr);

}  // namespace quillon::dialogs
