#pragma once

// The desktop sessions of the Wayland compositors, one factory per family. Each returns nullptr
// when its compositor cannot be reached or lacks what it needs; the program then runs with the
// clipboard alone and says so.

#include <memory>

#include "platform/core/message_box.h"
#include "platform/desktop/desktop_session.h"

namespace quillon::platform::wayland {

// sway and other compositors that speak its IPC (wlroots).
std::unique_ptr<desktop::DesktopSession> MakeSwayDesktopSession();

// KDE Plasma: hot keys through the GlobalShortcuts portal, typing through the RemoteDesktop
// portal, windows through Plasma's window management.
std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession(MessageBox& notices);

// GNOME: hot keys as custom shortcuts in GNOME's settings that run `quillon --front` / `--roll`,
// typing through Mutter's RemoteDesktop interface, windows through the program's GNOME Shell
// extension (turned on at first use, the user told once).
std::unique_ptr<desktop::DesktopSession> MakeGnomeDesktopSession(MessageBox& notices);

}  // namespace quillon::platform::wayland
