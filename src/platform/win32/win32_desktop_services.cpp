/*
 * Answers the desktop questions with user32 calls on window handles converted from and to
 * WindowId. Foreground changes are reported through two out-of-context WinEvent hooks.
 * WatchForeground installs the hooks and records them in a thread-local map, so the static
 * callback can find its object. StopWatching removes both hooks and the callback; it runs from the
 * destructor and before each new watch. The callback reports only when the foreground window
 * differs from the one last reported.
 */
#include "platform/win32/win32_desktop_services.h"

#include <map>
#include <string_view>

#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {
namespace {

// The event hook's procedure has no context of its own: the hooks of this thread and who
// asked for them.
thread_local std::map<HWINEVENTHOOK, Win32DesktopServices*> tWatchers;

// GetKeyState sets the high bit of its SHORT while the key is down. Casting to unsigned short
// keeps the test to that bit alone.
bool Down(int virtualKey) {
    return (static_cast<unsigned short>(::GetKeyState(virtualKey)) & 0x8000u) != 0;
}

// A window the user could switch to: shown, not minimised, enabled, not a window that refuses
// activation, and not the desktop or the taskbar.
bool CanTakeFocus(HWND window) {
    if (!::IsWindowVisible(window) || ::IsIconic(window) || !::IsWindowEnabled(window)) {
        return false;
    }
    if ((::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0) {
        return false;
    }
    if (window == ::GetShellWindow() || window == ::GetDesktopWindow()) {
        return false;
    }
    // GetClassNameW cuts a longer class name to fit the 64-character buffer. Both names compared
    // below are shorter than that.
    wchar_t className[64] = L"";
    ::GetClassNameW(window, className, 64);
    return std::wstring_view(className) != L"Shell_TrayWnd" &&
           std::wstring_view(className) != L"Progman";
}

}  // namespace

Win32DesktopServices::~Win32DesktopServices() {
    StopWatching();
}

WindowId Win32DesktopServices::ForegroundWindow() {
    return IdOf(::GetForegroundWindow());
}

bool Win32DesktopServices::SetForegroundWindow(WindowId window) {
    const HWND hwnd = HwndOf(window);
    if (hwnd == nullptr || !::IsWindow(hwnd)) {
        return false;
    }
    // A minimised window is restored first, so the window that gets activated is visible.
    if (::IsIconic(hwnd)) {
        ::ShowWindow(hwnd, SW_RESTORE);
    }
    // Activation gives the keyboard focus to the window's focused control.
    return ::SetForegroundWindow(hwnd) != FALSE;
}

// Moves the window to the top of the z-order without moving, sizing or activating it.
bool Win32DesktopServices::RaiseWindow(WindowId window) {
    const HWND hwnd = HwndOf(window);
    return hwnd != nullptr && ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
}

// Walks the z-order downward from our window. It returns the first window the user could switch to
// that is neither ours nor owned by ours. It returns 0 when none is found or when our handle is
// not a window.
WindowId Win32DesktopServices::NextWindowBelow(WindowId ours) {
    const HWND own = HwndOf(ours);
    if (own == nullptr || !::IsWindow(own)) {
        return 0;
    }
    for (HWND below = ::GetWindow(own, GW_HWNDNEXT); below != nullptr;
         below = ::GetWindow(below, GW_HWNDNEXT)) {
        if (CanTakeFocus(below) && !BelongsTo(IdOf(below), ours)) {
            return IdOf(below);
        }
    }
    return 0;
}

WindowId Win32DesktopServices::FocusWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Thread id 0 asks about the foreground thread. When that thread has no focused control, its
    // active window is returned instead.
    if (!::GetGUIThreadInfo(0, &info)) {
        return 0;
    }
    return IdOf(info.hwndFocus != nullptr ? info.hwndFocus : info.hwndActive);
}

bool Win32DesktopServices::BelongsTo(WindowId window, WindowId owner) {
    const HWND hwnd = HwndOf(window);
    const HWND own = HwndOf(owner);
    if (hwnd == nullptr || own == nullptr) {
        return false;
    }
    // IsChild covers the controls inside the owner's own window.
    if (hwnd == own || ::IsChild(own, hwnd)) {
        return true;
    }
    // A control of an owned window belongs too: walk the owners of its top-level window.
    for (HWND top = ::GetAncestor(hwnd, GA_ROOT); top != nullptr;
         top = ::GetWindow(top, GW_OWNER)) {
        if (top == own) {
            return true;
        }
    }
    return false;
}

desktop::HeldModifiers Win32DesktopServices::HeldModifierKeys() {
    return {Down(VK_SHIFT), Down(VK_CONTROL), Down(VK_MENU), Down(VK_LWIN), Down(VK_RWIN)};
}

// Any earlier watch ends first, so one object holds at most one pair of hooks. An empty callback
// only stops the reports.
void Win32DesktopServices::WatchForeground(std::function<void()> changed) {
    StopWatching();
    if (!changed) {
        return;
    }
    changed_ = std::move(changed);
    // The present foreground counts as already reported, so the first report needs a real change.
    lastReported_ = ::GetForegroundWindow();
    // Both hooks share one procedure. A hook that fails to install stays null and is left out of
    // the map.
    foregroundHook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                        &ForegroundChanged, 0, 0, WINEVENT_OUTOFCONTEXT);
    focusHook_ = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                   &ForegroundChanged, 0, 0, WINEVENT_OUTOFCONTEXT);
    for (const HWINEVENTHOOK hook : {foregroundHook_, focusHook_}) {
        if (hook != nullptr) {
            tWatchers[hook] = this;
        }
    }
}

void Win32DesktopServices::StopWatching() {
    for (HWINEVENTHOOK* hook : {&foregroundHook_, &focusHook_}) {
        if (*hook != nullptr) {
            ::UnhookWinEvent(*hook);
            tWatchers.erase(*hook);
            *hook = nullptr;
        }
    }
    changed_ = nullptr;
}

// Reports from hooks that are not in this thread's map, or whose object has no callback, are
// ignored.
void CALLBACK Win32DesktopServices::ForegroundChanged(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG,
                                                      DWORD, DWORD) {
    const auto found = tWatchers.find(hook);
    if (found == tWatchers.end() || !found->second->changed_) {
        return;
    }
    Win32DesktopServices& services = *found->second;
    const HWND foreground = ::GetForegroundWindow();
    if (foreground == services.lastReported_) {
        return;  // the focus moved inside the same window
    }
    services.lastReported_ = foreground;
    // A copy: the call may stop the reports.
    const std::function<void()> changed = services.changed_;
    changed();
}

}  // namespace quillon::platform::win32
