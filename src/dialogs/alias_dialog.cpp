#include "dialogs/alias_dialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlEvent;
using platform::window::ControlKind;

namespace {

std::vector<Control> AliasControls(AliasWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?LOC:ALIASNAME", .kind = K::Entry, .x = 40, .y = 2, .w = 72, .h = 12, .bound = &logic.ALIASNAME, .maxLength = 255},
        {.label = "?BUTTONOK", .kind = K::IconButton, .text = ":/icons/small_ok.svg", .tip = "Set alias", .x = 114, .y = 2, .w = 14, .h = 12},
        {.label = "?BUTTONCANCEL", .kind = K::IconButton, .text = ":/icons/small_cancel.svg", .tip = "Close window", .x = 128, .y = 2, .w = 14, .h = 12},
        {.label = "?BUTTONCLEAR", .kind = K::IconButton, .text = ":/icons/small_clear.svg", .tip = "Clear alias and exit", .x = 142, .y = 2, .w = 14, .h = 12},
        {.label = "?STRING1", .kind = K::Text, .text = "Table alias", .x = 2, .y = 3},
    };
    // clang-format on
}

}  // namespace

AliasDialog::AliasDialog(AliasWindowLogic& logic, DialogServices& services,
                         std::string_view fontFace, QWidget* parent)
    : DialogFrame(parent,
                  {.caption = kAliasCaption,
                   .size = {158, 16},
                   .iniSection = settings::kSectionAliasWindow},
                  services, AliasControls(logic), fontFace),
      logic_(logic) {
    Control<QPushButton>("?BUTTONOK")->setDefault(true);
}

std::int32_t AliasDialog::RunAlias() {
    logic_.Open();
    setWindowTitle(QString::fromStdString(logic_.Title()));
    form().Display();
    Control("?LOC:ALIASNAME")->setFocus();
    Run();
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
    AliasWindowLogic logic(aliases, std::move(table));
    AliasDialog dialog(logic, services, fontFace, parent);
    return dialog.RunAlias();
}

}  // namespace quillon::dialogs
