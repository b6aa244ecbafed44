/*
 * Matches the program's own Qt windows to WindowId values by the native ids Qt gives them, and
 * finds the one that has keyboard focus.
 */
#include "platform/wayland/own_windows.h"

#include <QGuiApplication>
#include <QWindow>

namespace quillon::platform::wayland {

std::optional<WindowId> OwnKeyboardWindow() {
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr || focus->handle() == nullptr) {
        return std::nullopt;
    }
    return static_cast<WindowId>(focus->winId());
}

QWindow* OwnQtWindow(WindowId window) {
    // 0 and compositor-tagged ids never name a Qt window. Only windows with a platform handle have
    // a native id to compare.
    if (window == 0 || IsCompositorWindow(window)) {
        return nullptr;
    }
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() != nullptr && static_cast<WindowId>(own->winId()) == window) {
            return own;
        }
    }
    return nullptr;
}

QString OwnWindowTitle(WindowId window) {
    const QWindow* own = OwnQtWindow(window);
    return own != nullptr ? own->title() : QString();
}

}  // namespace quillon::platform::wayland
