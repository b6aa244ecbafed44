#pragma once

#include "platform/win32/win32_api.h"

#include <map>
#include <utility>

#include "platform/desktop/hot_key_grabber.h"

namespace quillon::platform::win32 {

// System-wide hot keys through RegisterHotKey on the owner window (an HWND as WindowId). The
// owner is subclassed while it holds a registration, and each WM_HOTKEY of a registration goes
// to its handler, on the owner's thread. Held keys repeated by the keyboard report once
// (MOD_NOREPEAT). Register returns 0 or the system's error code: kHotKeyAlreadyRegistered
// (1409) when another program or registration holds the combination, kHotKeyNoSuchKey (87) for
// key code 0, 1400 when the owner is not a window.
class Win32HotKeyGrabber final : public desktop::HotKeyGrabber {
public:
    Win32HotKeyGrabber() = default;
    Win32HotKeyGrabber(const Win32HotKeyGrabber&) = delete;
    Win32HotKeyGrabber& operator=(const Win32HotKeyGrabber&) = delete;
    // Releases every registration it still holds.
    ~Win32HotKeyGrabber() override;

    int Register(WindowId owner, int id, HotKeyCombination combination,
                 PressedHandler onPressed) override;
    void Unregister(WindowId owner, int id) override;

private:
    static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data);
    void Release(HWND window, int id);

    std::map<std::pair<HWND, int>, PressedHandler> held_;
};

}  // namespace quillon::platform::win32
