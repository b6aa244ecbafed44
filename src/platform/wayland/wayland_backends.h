#pragma once

// The desktop sessions of the Wayland compositors, one factory per family. Each returns nullptr
// when its compositor cannot be reached or lacks what it needs; the program then runs with the
// clipboard alone and says so.

#include <memory>

#include "platform/desktop/desktop_session.h"

namespace quillon::platform::wayland {

// sway and other compositors that speak its IPC (wlroots).
std::unique_ptr<desktop::DesktopSession> MakeSwayDesktopSession();

// KDE Plasma and GNOME: their sessions plug in here.
std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession();
std::unique_ptr<desktop::DesktopSession> MakeGnomeDesktopSession();

}  // namespace quillon::platform::wayland
