/*
 * Keeps system-wide hot key registrations in a map keyed by owner window and id, each with its
 * handler. Register subclasses the owner and then calls RegisterHotKey, so each WM_HOTKEY passes
 * through OwnerProc, which finds the pair and calls its handler. Release undoes one pair and
 * removes the subclass once the window holds no other pair. When the owner is destroyed, OwnerProc
 * forgets all of its entries.
 */
#include "platform/win32/win32_hot_keys.h"

#include <climits>

#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {
namespace {

constexpr UINT_PTR kHotKeySubclass = 0x51540004;

// The map orders by window first, so lower_bound with the smallest id lands on this window's first
// entry if it has one; with {(A,3),(B,1)} held and window A, it finds (A,3) and returns true.
bool HoldsAny(const std::map<std::pair<HWND, int>, desktop::HotKeyGrabber::PressedHandler>& held,
              HWND window) {
    const auto next = held.lower_bound({window, INT_MIN});
    return next != held.end() && next->first.first == window;
}

}  // namespace

Win32HotKeyGrabber::~Win32HotKeyGrabber() {
    // Release erases the first entry on each pass, so the loop ends even when a window is already
    // gone.
    while (!held_.empty()) {
        const auto [window, id] = held_.begin()->first;
        Release(window, id);
    }
}

int Win32HotKeyGrabber::Register(WindowId owner, int id, HotKeyCombination combination,
                                 PressedHandler onPressed) {
    const HWND window = HwndOf(owner);
    // Releasing first lets the same pair register again with a new combination, but the old
    // registration is gone even if the new one then fails.
    Release(window, id);
    if (window == nullptr || !::IsWindow(window)) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    if (combination.virtualKey <= 0 || combination.virtualKey > 0xFE) {
        return desktop::kHotKeyNoSuchKey;
    }
    if (!::SetWindowSubclass(window, &OwnerProc, kHotKeySubclass,
                             reinterpret_cast<DWORD_PTR>(this))) {
        return static_cast<int>(::GetLastError());
    }
    // Modifier bits outside kModAll are dropped, and MOD_NOREPEAT is always added.
    const UINT modifiers = (combination.modifiers & kModAll) | MOD_NOREPEAT;
    if (!::RegisterHotKey(window, id, modifiers, static_cast<UINT>(combination.virtualKey))) {
        const DWORD error = ::GetLastError();
        // The subclass stays only while other registrations on this window still need it.
        if (!HoldsAny(held_, window)) {
            ::RemoveWindowSubclass(window, &OwnerProc, kHotKeySubclass);
        }
        // This falls back to the module's own code when the system gives no error.
        return error != 0 ? static_cast<int>(error) : desktop::kHotKeyAlreadyRegistered;
    }
    held_[{window, id}] = std::move(onPressed);
    return desktop::kHotKeyOk;
}

void Win32HotKeyGrabber::Unregister(WindowId owner, int id) {
    Release(HwndOf(owner), id);
}

void Win32HotKeyGrabber::Release(HWND window, int id) {
    // A pair that was never held, including one with a null window, returns here without any
    // system call.
    if (held_.erase({window, id}) == 0) {
        return;
    }
    if (::IsWindow(window)) {
        ::UnregisterHotKey(window, id);
        if (!HoldsAny(held_, window)) {
            ::RemoveWindowSubclass(window, &OwnerProc, kHotKeySubclass);
        }
    }
}

LRESULT CALLBACK Win32HotKeyGrabber::OwnerProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto& grabber = *reinterpret_cast<Win32HotKeyGrabber*>(data);
    if (message == WM_HOTKEY) {
        const auto found = grabber.held_.find({window, static_cast<int>(wParam)});
        if (found == grabber.held_.end()) {
            return ::DefSubclassProc(window, message, wParam, lParam);
        }
        // A copy: the handler may release its own registration.
        const PressedHandler handler = found->second;
        // For WM_HOTKEY, the low word of lParam carries the modifiers and the high word carries
        // the virtual key.
        const HotKeyCombination pressed{static_cast<std::uint32_t>(LOWORD(lParam)) & kModAll,
                                        static_cast<int>(HIWORD(lParam))};
        if (handler) {
            handler(static_cast<int>(wParam), pressed);
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // The system drops the window's registrations with it.
        std::erase_if(grabber.held_,
                      [window](const auto& entry) { return entry.first.first == window; });
        ::RemoveWindowSubclass(window, &OwnerProc, kHotKeySubclass);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace quillon::platform::win32
