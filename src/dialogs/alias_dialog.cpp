/*
 * Shows the table alias window over an AliasWindowLogic. The logic reads the alias, the dialog
 * runs modally, and the pressed button decides whether the logic stores it.
 */
#include "dialogs/alias_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_tables.h"

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlEvent;

AliasDialog::AliasDialog(AliasWindowLogic& logic, DialogServices& services,
                         std::string_view fontFace, QWidget* parent)
    : DialogFrame(parent, AliasDesign(), services, AliasControls(logic), fontFace), logic_(logic) {
    // As the default button, OK is what Enter in the entry triggers.
    Control<QPushButton>("?BUTTONOK")->setDefault(true);
}

std::int32_t AliasDialog::RunAlias() {
    logic_.Open();
    setWindowTitle(QString::fromStdString(logic_.Title()));
    form().Display();
    Control("?LOC:ALIASNAME")->setFocus();
    Run();
    // Only SetAlias sets the result, so Cancel or closing the window returns 0.
    return logic_.result;
}

void AliasDialog::React(QWidget* control, ControlEvent) {
    const QString label = control->objectName();
    if (label == QLatin1String("?BUTTONOK")) {
        logic_.SetAlias();
        accept();
    } else if (label == QLatin1String("?BUTTONCLEAR")) {
        logic_.ClearAlias();
        accept();
    } else if (label == QLatin1String("?BUTTONCANCEL")) {
        reject();
    }
}

std::int32_t AliasWindow(settings::TablesAliasesFile& aliases, AliasedTable table,
                         DialogServices& services, std::string_view fontFace, QWidget* parent) {
    // Declared before the dialog, which keeps a reference to it and is destroyed first.
    AliasWindowLogic logic(aliases, std::move(table));
    AliasDialog dialog(logic, services, fontFace, parent);
    return dialog.RunAlias();
}

}  // namespace quillon::dialogs
