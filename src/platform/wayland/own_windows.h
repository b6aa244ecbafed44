#pragma once

// Window ids on Wayland. Other applications' windows are known only by the ids the compositor's
// services give them; the program's own windows are known to Qt by their native ids. Compositor
// ids carry a tag bit, so the two never meet.

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/core/window_id.h"

class QWindow;

namespace quillon::platform::wayland {

inline constexpr WindowId kCompositorWindowTag = WindowId{1} << 62;

inline WindowId FromCompositorId(std::uint64_t id) {
    return id == 0 ? 0 : (id | kCompositorWindowTag);
}
inline bool IsCompositorWindow(WindowId window) {
    return (window & kCompositorWindowTag) != 0;
}
inline std::uint64_t CompositorId(WindowId window) {
    return window & ~kCompositorWindowTag;
}

// The program's own window that has the keyboard focus, if one has it.
std::optional<WindowId> OwnKeyboardWindow();

// The program's own window of that native id, or nullptr.
QWindow* OwnQtWindow(WindowId window);
// The title under which the compositor lists the program's own window.
QString OwnWindowTitle(WindowId window);

}  // namespace quillon::platform::wayland
