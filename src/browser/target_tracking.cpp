#include "browser/target_tracking.h"

#include "browser/text_insertion.h"
#include "platform/core/choosers.h"

namespace quillon::browser {

TargetTracking::TargetTracking(platform::desktop::DesktopServices& desktop, WindowId& target,
                               std::function<std::vector<WindowId>()> programWindows)
    : desktop_(desktop), target_(target), programWindows_(std::move(programWindows)) {
    desktop_.WatchForeground([this] { TrackNow(); });
}

TargetTracking::~TargetTracking() {
    desktop_.WatchForeground({});
}

bool TargetTracking::IsOwn(WindowId window) {
    if (ownWindows_.contains(window)) {
        return true;
    }
    for (const WindowId own : programWindows_()) {
        if (desktop_.BelongsTo(window, own)) {
            return true;
        }
    }
    return false;
}

void TargetTracking::TrackNow() {
    const WindowId foreground = desktop_.ForegroundWindow();
    if (foreground == lastForeground_) {
        return;
    }
    lastForeground_ = foreground;
    // Every native window of the program counts as its own: the main window, its dialogs and
    // whatever they own, also a dialog that has just closed while the window manager still
    // names it as the foreground window.
    for (const WindowId own : programWindows_()) {
        ownWindows_.insert(own);
    }
    TrackTargetWindow(
        foreground, [this](WindowId window) { return IsOwn(window); }, target_);
}

void ActiveListColours::FocusOn(std::optional<std::size_t> focused, std::int32_t activeColour) {
    if (!focused || *focused >= kLists) {
        return;  // the colours stay as they are
    }
    for (std::size_t list = 0; list < kLists; ++list) {
        const std::int32_t wanted = list == *focused ? activeColour : kNoColour;
        if (shown_[list] == wanted) {
            continue;
        }
        paint_(list, wanted);
        shown_[list] = wanted;
    }
}

}  // namespace quillon::browser
