#pragma once

#include <string>
#include <vector>

#include "platform/desktop/hot_key_grabber.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"

namespace quillon::platform::wayland {

// Global hot keys as sway bindings added over IPC: each combination is bound to a command that
// does nothing (`nop quillon-<pid>-<id>`), and sway's binding event for that command is the
// press. Releasing a registration removes its binding again, and so does the end of the program.
//
// A combination that the user's configuration already binds is refused, as another program's
// grab is on X11: binding over it would take the user's own action away.
class SwayHotKeyGrabber final : public desktop::HotKeyGrabber {
public:
    // `configBindings` are the combinations the user's configuration binds.
    SwayHotKeyGrabber(SwayIpcSocket& commands, std::vector<HotKeyCombination> configBindings);
    ~SwayHotKeyGrabber() override;
    SwayHotKeyGrabber(const SwayHotKeyGrabber&) = delete;
    SwayHotKeyGrabber& operator=(const SwayHotKeyGrabber&) = delete;

    int Register(WindowId owner, int id, HotKeyCombination combination,
                 PressedHandler onPressed) override;
    void Unregister(WindowId owner, int id) override;

    // Reports the press of one of our bindings.
    void HandleBindingEvent(const SwayBindingEvent& event);

private:
    struct Registration {
        WindowId owner;
        int id;
        HotKeyCombination combination;
        std::string keys;     // "Mod4+space"
        std::string command;  // "nop quillon-..."
        PressedHandler onPressed;
    };
    bool Run(const std::string& command);
    void Unbind(const Registration& registration);

    SwayIpcSocket& commands_;
    std::vector<HotKeyCombination> configBindings_;
    std::vector<Registration> registrations_;
};

}  // namespace quillon::platform::wayland
