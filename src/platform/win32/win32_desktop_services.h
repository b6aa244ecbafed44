#pragma once

#include "platform/win32/win32_api.h"

#include <functional>

#include "platform/desktop/desktop_services.h"

namespace quillon::platform::win32 {

// The desktop's windows through user32: the foreground window, the z-order, the focus of the
// foreground thread (GetGUIThreadInfo), ownership (IsChild, GW_OWNER) and the keyboard state.
// The foreground reports come from SetWinEventHook, out of context, on the thread that asked for
// them (that thread needs a message loop): EVENT_SYSTEM_FOREGROUND, and the focus changes, after
// which the foreground window is compared with the one last reported (Wine moves the focus
// without the foreground event).
class Win32DesktopServices final : public desktop::DesktopServices {
public:
    Win32DesktopServices() = default;
    Win32DesktopServices(const Win32DesktopServices&) = delete;
    Win32DesktopServices& operator=(const Win32DesktopServices&) = delete;
    ~Win32DesktopServices() override;  // stops the foreground reports

    bool Available() const override { return true; }
    WindowId ForegroundWindow() override;
    bool SetForegroundWindow(WindowId window) override;
    bool RaiseWindow(WindowId window) override;
    WindowId NextWindowBelow(WindowId ours) override;
    WindowId FocusWindow() override;
    bool BelongsTo(WindowId window, WindowId owner) override;
    desktop::HeldModifiers HeldModifierKeys() override;
    void WatchForeground(std::function<void()> changed) override;

private:
    static void CALLBACK ForegroundChanged(HWINEVENTHOOK hook, DWORD event, HWND window,
                                           LONG object, LONG child, DWORD thread, DWORD time);
    void StopWatching();

    HWINEVENTHOOK foregroundHook_ = nullptr;
    HWINEVENTHOOK focusHook_ = nullptr;
    HWND lastReported_ = nullptr;
    std::function<void()> changed_;
};

}  // namespace quillon::platform::win32
