#pragma once

#include <memory>

#include "platform/core/message_box.h"
#include "platform/desktop/desktop_session.h"

namespace quillon::platform::wayland {

// The desktop services of a KDE Plasma Wayland session: hot keys through the GlobalShortcuts
// portal, typing through the RemoteDesktop portal, windows through Plasma's window management.
// nullptr when the session offers none of these.
std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession(MessageBox& notices);

// The desktop services of a GNOME Wayland session: hot keys as custom shortcuts in GNOME's
// settings that run `quillon --front` / `--roll`, typing through Mutter's RemoteDesktop
// interface, windows through the program's GNOME Shell extension (turned on at first use, the
// user told once). nullptr when GNOME Shell is not on the session bus.
std::unique_ptr<desktop::DesktopSession> MakeGnomeDesktopSession(MessageBox& notices);

}  // namespace quillon::platform::wayland
