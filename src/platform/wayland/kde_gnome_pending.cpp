// KDE Plasma and GNOME have no desktop session yet: the program runs there with the clipboard
// alone. Their own files replace this one.
#include "platform/wayland/wayland_backends.h"

namespace quillon::platform::wayland {

std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession() {
    return nullptr;
}

std::unique_ptr<desktop::DesktopSession> MakeGnomeDesktopSession() {
    return nullptr;
}

}  // namespace quillon::platform::wayland
