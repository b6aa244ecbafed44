#pragma once

// No Qt here: GLib's headers, which the implementation needs, clash with Qt's keywords.
#include <map>
#include <string>

#include "platform/desktop/hot_key_grabber.h"

namespace quillon::platform::wayland {

// Hot keys on GNOME, which has no way for an application to grab a key: custom shortcuts in
// GNOME's own settings (GSettings, the "Custom Shortcuts" of the keyboard settings) that run
// the program with --front or --roll; that second invocation reaches the running copy over the
// session bus (platform/dbus/program_bus.h), whose actions are the main window's. The press
// handlers are therefore never called here.
//
// A combination that GNOME or another shortcut already uses is refused as taken: GNOME would
// give the key to the other one.
class GnomeShortcuts final : public desktop::HotKeyGrabber {
public:
    // `program` is the command that starts the program (its absolute path).
    explicit GnomeShortcuts(std::string program);
    ~GnomeShortcuts() override;

    // False when GNOME's shortcut settings are not installed.
    bool Available() const { return available_; }

    int Register(WindowId owner, int id, HotKeyCombination combination,
                 PressedHandler onPressed) override;
    void Unregister(WindowId owner, int id) override;

private:
    bool available_ = false;
    std::string program_;
    std::map<int, std::string> written_;  // registration id -> accelerator
};

// The settings path of the program's custom shortcut for a registration id ("" for other ids).
std::string ShortcutPath(int id);

}  // namespace quillon::platform::wayland
