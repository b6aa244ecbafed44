#pragma once

#include "platform/core/window_layer.h"

namespace quillon::platform::win32 {

// Numbered timers of a window through SetTimer, with the timer's number as its identifier: a
// number that runs already restarts with the new interval, and the timers end with the window.
// Ticks arrive on the window's thread from its message loop.
class Win32WindowTimers final : public WindowTimerService {
public:
    int Start(WindowHandle window, int number, int intervalMs, std::function<void()> tick) override;
    void Stop(WindowHandle window, int number) override;
};

}  // namespace quillon::platform::win32
