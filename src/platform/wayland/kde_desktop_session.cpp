#include "platform/wayland/wayland_backends.h"

namespace quillon::platform::wayland {

std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession(MessageBox&) {
    return nullptr;
}

}  // namespace quillon::platform::wayland
