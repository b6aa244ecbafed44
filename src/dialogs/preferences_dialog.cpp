#include "dialogs/preferences_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/window/qt_window_layer.h"

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlEvent;
using platform::window::ControlKind;
using platform::window::HandleOf;
using platform::window::kFullWidth;

namespace {

std::vector<Control> PreferencesControls(PreferencesWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?REGION1", .kind = K::Region, .x = 72, .y = 90, .w = 31, .h = 16},
        {.label = "?PANEL2", .kind = K::Separator, .x = 0, .y = 190, .w = kFullWidth, .h = 1},
        {.label = "?PANEL1", .kind = K::Band, .x = 0, .y = 0, .w = kFullWidth, .h = 28},
        {.label = "?IMAGE1", .kind = K::Image, .text = ":/icons/preferences.svg", .x = 2, .y = 2, .w = 27, .h = 24},
        {.label = "?STRING3", .kind = K::Text, .text = "Program preferences...", .x = 34, .y = 10},
        {.label = "?GROUP1", .kind = K::Group, .text = "Hot keys", .x = 4, .y = 32, .w = 193, .h = 46},
        {.label = "?STRING1", .kind = K::Text, .text = "Bring to front/back", .x = 10, .y = 44},
        {.label = "?LOC:HOTKEY", .kind = K::Entry, .x = 96, .y = 44, .w = 91, .h = 12, .bound = &logic.HOTKEY, .maxLength = 255},
        {.label = "?STRING1:2", .kind = K::Text, .text = "Roll up/down", .x = 10, .y = 58},
        {.label = "?LOC:HOTKEY_ROLL", .kind = K::Entry, .x = 96, .y = 58, .w = 91, .h = 12, .bound = &logic.HOTKEY_ROLL, .maxLength = 255},
        {.label = "?GROUP2", .kind = K::Group, .text = "Color and font", .x = 4, .y = 80, .w = 193, .h = 56},
        {.label = "?STRING2", .kind = K::Text, .text = "Active list color", .x = 10, .y = 94},
        {.label = "?BOX", .kind = K::ColourBox, .x = 74, .y = 92, .w = 26, .h = 14},
        {.label = "?BUTTONDEFAULTCOLOR", .kind = K::Button, .text = "Default", .x = 106, .y = 92, .w = 40, .h = 14},
        {.label = "?BUTTONNONECOLOR", .kind = K::Button, .text = "No color", .x = 148, .y = 92, .w = 40, .h = 14},
        {.label = "?BUTTONFONT", .kind = K::Button, .text = "Set font", .x = 10, .y = 114, .w = 178, .h = 14},
        {.label = "?GROUP3", .kind = K::Group, .text = "Other", .x = 4, .y = 138, .w = 193, .h = 46},
        {.label = "?STRING4", .kind = K::Text, .text = "[AS] clause (alias)", .x = 10, .y = 151},
        {.label = "?LOC:ASCLAUSE", .kind = K::Entry, .x = 96, .y = 150, .w = 21, .h = 12, .bound = &logic.ASCLAUSE, .maxLength = 20},
        {.label = "?LOC:ALWAYSINTOP", .kind = K::CheckBox, .text = "stay always on top", .x = 96, .y = 167, .h = 10, .bound = &logic.ALWAYSINTOP},
        {.label = "?BUTTONOK", .kind = K::Button, .text = "OK", .tip = "Save preferences", .x = 106, .y = 194, .w = 45, .h = 14},
        {.label = "?BUTTONCANCEL", .kind = K::Button, .text = "Cancel", .tip = "Close window", .x = 154, .y = 194, .w = 45, .h = 14},
    };
    // clang-format on
}

}  // namespace

PreferencesDialog::PreferencesDialog(PreferencesWindowLogic& logic,
                                     platform::window::Choosers& choosers, DialogServices& services,
                                     QWidget* parent)
    : DialogFrame(parent,
                  {.caption = kPreferencesCaption,
                   .size = {201, 209},
                   .iniSection = settings::kSectionPreferencesWindow},
                  services, PreferencesControls(logic), logic.OpeningFontName()),
      logic_(logic),
      choosers_(choosers) {
    // The group boxes are drawn behind the controls they frame.
    for (const char* group : {"?GROUP1", "?GROUP2", "?GROUP3", "?PANEL1"}) {
        Control(group)->lower();
    }
}

void PreferencesDialog::RunPreferences() {
    Display();
    hotKeyRecorder_.Init(HandleOf(Control<QLineEdit>("?LOC:HOTKEY")), &logic_.HOTKEY);
    rollRecorder_.Init(HandleOf(Control<QLineEdit>("?LOC:HOTKEY_ROLL")), &logic_.HOTKEY_ROLL);
    Run();
    hotKeyRecorder_.Kill();
    rollRecorder_.Kill();
}

void PreferencesDialog::Display() {
    form().Display();
    form().SetBoxColour("?BOX", logic_.LISTCOLOR);
    Control<QPushButton>("?BUTTONFONT")->setText(QString::fromStdString(logic_.FontButtonText()));
}

void PreferencesDialog::React(QWidget* control, ControlEvent) {
    const QString label = control->objectName();
    if (label == QLatin1String("?REGION1")) {
        logic_.ColourChosen(
            choosers_.ChooseColour(platform::window::HandleOf(this), logic_.LISTCOLOR));
    } else if (label == QLatin1String("?BUTTONDEFAULTCOLOR")) {
        logic_.DefaultColour();
    } else if (label == QLatin1String("?BUTTONNONECOLOR")) {
        logic_.NoColour();
    } else if (label == QLatin1String("?BUTTONFONT")) {
        const auto chosen = choosers_.ChooseFont(platform::window::HandleOf(this),
                                                 {logic_.FONTNAME, logic_.FONTSIZE});
        logic_.FontChosen(chosen ? std::optional(chosen->face) : std::nullopt,
                          chosen ? chosen->points : 0);
    } else if (label == QLatin1String("?BUTTONOK")) {
        logic_.Ok(hotKeyRecorder_, rollRecorder_);
        accept();
        return;
    } else if (label == QLatin1String("?BUTTONCANCEL")) {
        reject();
        return;
    }
    Display();
}

void PreferencesWindow(settings::RegistrySettings& settings, std::string_view keyPath,
                       platform::window::Choosers& choosers, DialogServices& services,
                       QWidget* parent) {
    PreferencesWindowLogic logic(settings, keyPath);
    logic.Open();
    PreferencesDialog dialog(logic, choosers, services, parent);
    dialog.RunPreferences();
}

}  // namespace quillon::dialogs
