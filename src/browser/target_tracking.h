#pragma once

// Which window typed names go to, and which list shows the active colour, without a timer: the
// target follows the desktop's reports of a new foreground window, the colour follows the
// window's reports of a focus change. The program sleeps while neither happens.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/window_id.h"
#include "platform/desktop/desktop_services.h"

namespace quillon::browser {

class TargetTracking {
public:
    // `target` is GLO_PREVIOUSWINDOW; `programWindows` names every native window the program
    // has now. The desktop's reports are followed until this object goes.
    TargetTracking(platform::desktop::DesktopServices& desktop, WindowId& target,
                   std::function<std::vector<WindowId>()> programWindows);
    ~TargetTracking();
    TargetTracking(const TargetTracking&) = delete;
    TargetTracking& operator=(const TargetTracking&) = delete;

    // A window of the program: never a target, also once it has closed.
    void AddOwnWindow(WindowId window) { ownWindows_.insert(window); }
    // Looks at the foreground now (what the desktop reported so far).
    void TrackNow();

private:
    bool IsOwn(WindowId window);

    platform::desktop::DesktopServices& desktop_;
    WindowId& target_;
    std::function<std::vector<WindowId>()> programWindows_;
    std::set<WindowId> ownWindows_;
    WindowId lastForeground_ = 0;
};

// The background colours of the lists that follow the focus: the list that has the focus shows
// the active colour, the others none; a focus outside the lists changes nothing. A colour is set
// only where it differs from the one set before.
class ActiveListColours {
public:
    static constexpr std::size_t kLists = 5;
    // `paint` sets list `index`'s background: a colour, or kNoColour.
    explicit ActiveListColours(std::function<void(std::size_t index, std::int32_t colour)> paint)
        : paint_(std::move(paint)) {}
    // The focus is now on list `focused`, or on none of them (nothing).
    void FocusOn(std::optional<std::size_t> focused, std::int32_t activeColour);
    // Forgets what was set, so that the next FocusOn sets every list again.
    void Forget() { shown_ = {}; }

private:
    std::function<void(std::size_t, std::int32_t)> paint_;
    std::array<std::optional<std::int32_t>, kLists> shown_{};
};

}  // namespace quillon::browser
