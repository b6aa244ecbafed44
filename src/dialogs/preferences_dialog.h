#pragma once

#include "desktop/hot_key_entry.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/preferences_window.h"
#include "platform/window/choosers.h"

namespace quillon::dialogs {

// The preferences window: the two hot-key recorders, the colour box with its chooser, the font
// chooser, the alias clause and "stay always on top".
class PreferencesDialog final : public DialogFrame {
    Q_OBJECT
public:
    // The controls take the stored face (the logic's OpeningFontName after Open).
    PreferencesDialog(PreferencesWindowLogic& logic, platform::window::Choosers& choosers,
                      DialogServices& services, QWidget* parent = nullptr);

    // Opens the window; OK has written the settings by the time it returns.
    void RunPreferences();

private:
    void React(QWidget* control, platform::window::ControlEvent event) override;
    void Display();

    PreferencesWindowLogic& logic_;
    platform::window::Choosers& choosers_;
    desktop::HotKeyEntry hotKeyRecorder_;
    desktop::HotKeyEntry rollRecorder_;
};

// Reads the preferences, opens the window and, on OK, writes them.
void PreferencesWindow(settings::RegistrySettings& settings, std::string_view keyPath,
                       platform::window::Choosers& choosers, DialogServices& services,
                       QWidget* parent = nullptr);

}  // namespace quillon::dialogs
