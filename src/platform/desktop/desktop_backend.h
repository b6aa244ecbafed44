#pragma once

#include <string>
#include <vector>

namespace quillon::platform::desktop {

// Which desktop services the program can use: those of an X server, or those of one family of
// Wayland compositors. None where the session offers nothing we know how to use.
enum class DesktopBackend { X11, Wlroots, Kde, Gnome, None };

// What the program can see of the session it was started in.
struct SessionFacts {
    std::string qtPlatform;      // the Qt platform plugin that shows our windows ("xcb", "wayland")
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP: names separated by ':'
    bool waylandDisplay = false;        // WAYLAND_DISPLAY is set
    bool x11Display = false;            // DISPLAY is set
    bool swaySocket = false;            // SWAYSOCK is set: sway's IPC socket
    std::vector<std::string> busNames;  // names present on the session bus, when asked
};

// The backend that matches the session. Our windows decide first: the services must speak about
// the same windows as Qt does, so X11 when Qt shows them on an X server (also through Xwayland)
// and a Wayland backend only when Qt shows them on Wayland (Qt has already weighed
// XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY to choose its platform). There, sway's socket names
// the compositor best, then the desktop's name, then the compositors' names on the session bus.
DesktopBackend ChooseDesktopBackend(const SessionFacts& facts);

// True when the answer may change once the session bus names are known (a Wayland session whose
// compositor neither the environment nor the socket names): only then are they worth asking.
bool NeedsBusNames(const SessionFacts& facts);

// What the user is told once when `wanted` could not be had (or nothing serves the session):
// outside Wayland, that X11 is missing; on Wayland, what was missing on that desktop.
std::string MissingServicesNotice(const SessionFacts& facts, DesktopBackend wanted);

// Readable name of a backend, for the log and the notice ("sway", "KDE Plasma").
const char* DesktopBackendName(DesktopBackend backend);

}  // namespace quillon::platform::desktop
