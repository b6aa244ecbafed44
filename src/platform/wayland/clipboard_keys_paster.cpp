#include "platform/wayland/clipboard_keys_paster.h"

#include "platform/wayland/qt_wayland_display.h"

namespace quillon::platform::wayland {

bool ClipboardKeysPaster::SetClipboardText(std::string_view text) {
    if (!qt_.SetClipboardText(text)) {
        return false;
    }
    // Handled before the target takes the keyboard, or the compositor would refuse it.
    RoundTripWithCompositor();
    return true;
}

}  // namespace quillon::platform::wayland
