/*
 * Shows the preferences window over a PreferencesWindowLogic. The constructor takes the logic's
 * OpeningFontName, so the logic must be opened first, which PreferencesWindow does. RunPreferences
 * attaches the two hot-key recorders to their entries for the length of the modal run. React turns
 * colour, font and button events into calls on the logic and then redraws.
 */
#include "dialogs/preferences_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_tables.h"
#include "platform/window/qt_window_layer.h"

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlEvent;
using platform::window::HandleOf;

PreferencesDialog::PreferencesDialog(PreferencesWindowLogic& logic,
                                     platform::window::Choosers& choosers, DialogServices& services,
                                     QWidget* parent)
    : DialogFrame(parent, PreferencesDesign(), services, PreferencesControls(logic),
                  logic.OpeningFontName()),
      logic_(logic),
      choosers_(choosers) {
    // The group boxes are drawn behind the controls they frame.
    for (const char* group : {"?GROUP1", "?GROUP2", "?GROUP3", "?PANEL1"}) {
        // Each of these labels must be in the preferences table, because the pointer is used
        // without a check.
        Control(group)->lower();
    }
}

void PreferencesDialog::RunPreferences() {
    Display();
    // The recorders are bound after Display has filled the entries. They are killed only after
    // Run, because OK reads their flags inside Run.
    hotKeyRecorder_.Init(HandleOf(Control<QLineEdit>("?LOC:HOTKEY")), &logic_.HOTKEY);
    rollRecorder_.Init(HandleOf(Control<QLineEdit>("?LOC:HOTKEY_ROLL")), &logic_.HOTKEY_ROLL);
    Run();
    hotKeyRecorder_.Kill();
    rollRecorder_.Kill();
}

void PreferencesDialog::Display() {
    form().Display();
    // The box is repainted from LISTCOLOR on every redraw, so "Default" and "No color" show at
    // once.
    form().SetBoxColour("?BOX", logic_.LISTCOLOR);
    Control<QPushButton>("?BUTTONFONT")->setText(QString::fromStdString(logic_.FontButtonText()));
}

void PreferencesDialog::React(QWidget* control, ControlEvent) {
    const QString label = control->objectName();
    if (label == QLatin1String("?REGION1")) {
        // A cancelled chooser gives nothing, and ColourChosen then keeps the colour.
        logic_.ColourChosen(
            choosers_.ChooseColour(platform::window::HandleOf(this), logic_.LISTCOLOR));
    } else if (label == QLatin1String("?BUTTONDEFAULTCOLOR")) {
        logic_.DefaultColour();
    } else if (label == QLatin1String("?BUTTONNONECOLOR")) {
        logic_.NoColour();
    } else if (label == QLatin1String("?BUTTONFONT")) {
        // The chooser starts at the current face and size; on cancel, nothing and 0 are passed,
        // and FontChosen ignores both.
        const auto chosen = choosers_.ChooseFont(platform::window::HandleOf(this),
                                                 {logic_.FONTNAME, logic_.FONTSIZE});
        logic_.FontChosen(chosen ? std::optional(chosen->face) : std::nullopt,
                          chosen ? chosen->points : 0);
    } else if (label == QLatin1String("?BUTTONOK")) {
        // Ok writes before accept, so the settings are stored by the time Run returns; Cancel
        // writes nothing.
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
    // Open runs before the dialog is built, because the constructor reads OpeningFontName.
    PreferencesWindowLogic logic(settings, keyPath);
    logic.Open();
    PreferencesDialog dialog(logic, choosers, services, parent);
    dialog.RunPreferences();
}

}  // namespace quillon::dialogs
