#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <memory>

#include "platform/wayland/sway_desktop_services.h"
#include "platform/wayland/sway_hot_key_grabber.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wayland_paster.h"

namespace quillon::platform::wayland {

// The program's connections to sway and the services built on them: one IPC socket for
// commands, one subscribed to window and binding events (read on the thread that created the
// session, through a socket notifier, so hot keys arrive there like any other event), and a
// virtual keyboard and the clipboard on a Wayland connection of its own.
class SwaySession final : public QObject {
public:
    // Connects to the sway of SWAYSOCK; nullptr when there is none to reach.
    static std::unique_ptr<SwaySession> Connect();
    ~SwaySession() override;

    SwayDesktopServices& Services() { return *services_; }
    SwayHotKeyGrabber& HotKeys() { return *grabber_; }
    // Null when the compositor offers no virtual keyboard.
    WaylandPaster* Paster() { return paster_.get(); }

private:
    SwaySession(SwayIpcSocket commands, SwayIpcSocket events);
    // Handles every event that has arrived, in order, also when a handler asks for more.
    void ProcessEvents();

    SwayIpcSocket commands_;
    SwayIpcSocket events_;
    std::unique_ptr<SwayDesktopServices> services_;
    std::unique_ptr<SwayHotKeyGrabber> grabber_;
    std::unique_ptr<WaylandPaster> paster_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::deque<SwayMessage> queue_;
    bool reportedLostConnection_ = false;
    // The configuration's floating_minimum_size, given back at the end.
    std::string floatingMinimum_;
};

}  // namespace quillon::platform::wayland
