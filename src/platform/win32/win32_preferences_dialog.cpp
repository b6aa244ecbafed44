/*
 * Runs the preferences dialog over a PreferencesWindowLogic that already holds the settings. The
 * frame builds its controls from the logic's tables, and each button press changes the logic and
 * then redraws the controls from it. OK hands the two hot-key recorders to the logic before
 * accepting. The logic must be opened before the dialog is built, because the constructor reads
 * its controls and its opening font name.
 */
#include "desktop/hot_key_entry.h"
#include "dialogs/dialog_tables.h"
#include "platform/win32/win32_dialog_frame.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {

namespace {

// The hot keys (recorded as they are pressed), the active list's colour, the font, the alias
// clause and staying on top.
class PreferencesDialog final : public Win32DialogFrame {
public:
    PreferencesDialog(dialogs::PreferencesWindowLogic& logic, Choosers& choosers,
                      dialogs::DialogServices& services)
        : Win32DialogFrame(dialogs::PreferencesDesign(), services,
                           dialogs::PreferencesControls(logic), logic.OpeningFontName()),
          logic_(logic),
          choosers_(choosers) {}

    // Both recorders are stopped whenever the dialog goes, whether it was accepted or cancelled.
    ~PreferencesDialog() override {
        hotKeyRecorder_.Kill();
        rollRecorder_.Kill();
    }

private:
    bool Opened() override {
        // The group boxes are drawn behind the controls they frame.
        for (const char* group : {"?GROUP1", "?GROUP2", "?GROUP3", "?PANEL1"}) {
            SetWindowPos(Control(group), HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        Display();
        // Binds each recorder to its control and to the logic field it records into: HOTKEY for
        // the first, HOTKEY_ROLL for the second.
        hotKeyRecorder_.Init(HandleOf(Control("?LOC:HOTKEY")), &logic_.HOTKEY);
        rollRecorder_.Init(HandleOf(Control("?LOC:HOTKEY_ROLL")), &logic_.HOTKEY_ROLL);
        return false;
    }

    void Display() {
        form().Display();
        // After the form has shown the logic, the colour box is painted with LISTCOLOR and the
        // font button takes the logic's text for the chosen font.
        form().SetBoxColour("?BOX", logic_.LISTCOLOR);
        SetWindowTextW(Control("?BUTTONFONT"), WideFromUtf8(logic_.FontButtonText()).c_str());
    }

    void React(std::string_view label, ControlEvent) override {
        const WindowHandle owner = HandleOf(Window());
        if (label == "?REGION1") {
            // The chooser opens at the current colour, and its answer goes to the logic whether or
            // not a colour was picked.
            logic_.ColourChosen(choosers_.ChooseColour(owner, logic_.LISTCOLOR));
        } else if (label == "?BUTTONDEFAULTCOLOR") {
            logic_.DefaultColour();
        } else if (label == "?BUTTONNONECOLOR") {
            logic_.NoColour();
        } else if (label == "?BUTTONFONT") {
            const auto chosen = choosers_.ChooseFont(owner, {logic_.FONTNAME, logic_.FONTSIZE});
            // A cancelled font chooser reaches the logic as no face and zero points.
            logic_.FontChosen(chosen ? std::optional(chosen->face) : std::nullopt,
                              chosen ? chosen->points : 0);
        } else if (label == "?BUTTONOK") {
            // The logic reads both recorders before the dialog closes; accepting returns early, so
            // nothing is redrawn.
            logic_.Ok(hotKeyRecorder_, rollRecorder_);
            Accept();
            return;
        } else if (label == "?BUTTONCANCEL") {
            Reject();
            return;
        }
        // Every other label, including any not listed above, ends in a redraw from the logic.
        Display();
    }

    dialogs::PreferencesWindowLogic& logic_;
    Choosers& choosers_;
    desktop::HotKeyEntry hotKeyRecorder_;
    desktop::HotKeyEntry rollRecorder_;
};

}  // namespace

void RunPreferencesWindow(settings::RegistrySettings& settings, std::string_view keyPath,
                          Choosers& choosers, dialogs::DialogServices& services, HWND owner) {
    // The logic reads the settings under keyPath, and Open must run before the dialog is built
    // from it.
    dialogs::PreferencesWindowLogic logic(settings, keyPath);
    logic.Open();
    PreferencesDialog dialog(logic, choosers, services);
    dialog.Run(owner);
}

}  // namespace quillon::platform::win32
