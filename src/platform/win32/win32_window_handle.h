#pragma once

#include "platform/win32/win32_api.h"

#include "platform/core/window_handle.h"
#include "platform/core/window_id.h"

namespace quillon::platform::win32 {

// A window or control of the program as the desktop rules know it: the handle is the HWND.
// The first handle makes the Win32 window layer the current one (platform/core/window_layer.h),
// unless another has been set.
WindowHandle HandleOf(HWND window);
inline HWND HwndOf(WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

// Any top-level window of the desktop, ours or another program's: the HWND as a number.
inline WindowId IdOf(HWND window) {
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}
inline HWND HwndOf(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

}  // namespace quillon::platform::win32
