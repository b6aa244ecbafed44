#include "platform/win32/win32_window_timers.h"

#include "platform/win32/win32_api.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {
namespace {

// Each tick procedure is shared, so that a tick may stop or restart its own timer.
using Tick = std::shared_ptr<const std::function<void()>>;

// Timers belong to the thread of their window, and so do their ticks.
thread_local std::map<std::pair<HWND, int>, Tick> tTicks;

constexpr UINT_PTR kForgetSubclass = 0x51540001;

void CALLBACK TimerProc(HWND window, UINT, UINT_PTR number, DWORD) {
    const auto found = tTicks.find({window, static_cast<int>(number)});
    if (found == tTicks.end()) {
        return;
    }
    const Tick tick = found->second;
    (*tick)();
}

// The window's timers end with it; so do their procedures.
LRESULT CALLBACK ForgetTimersProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        std::erase_if(tTicks, [window](const auto& entry) { return entry.first.first == window; });
        ::RemoveWindowSubclass(window, &ForgetTimersProc, kForgetSubclass);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

int Win32WindowTimers::Start(WindowHandle window, int number, int intervalMs,
                             std::function<void()> tick) {
    const HWND hwnd = HwndOf(window);
    if (hwnd == nullptr || !::IsWindow(hwnd) || number <= 0) {
        return 0;
    }
    tTicks[{hwnd, number}] = std::make_shared<const std::function<void()>>(std::move(tick));
    const UINT_PTR id =
        ::SetTimer(hwnd, static_cast<UINT_PTR>(number), static_cast<UINT>(intervalMs), &TimerProc);
    if (id == 0) {
        tTicks.erase({hwnd, number});
        return 0;
    }
    ::SetWindowSubclass(hwnd, &ForgetTimersProc, kForgetSubclass, 0);
    return static_cast<int>(id);
}

void Win32WindowTimers::Stop(WindowHandle window, int number) {
    const HWND hwnd = HwndOf(window);
    if (tTicks.erase({hwnd, number}) != 0 && ::IsWindow(hwnd)) {
        ::KillTimer(hwnd, static_cast<UINT_PTR>(number));
    }
}

}  // namespace quillon::platform::win32
