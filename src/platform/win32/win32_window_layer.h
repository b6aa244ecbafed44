#pragma once

#include "platform/win32/win32_api.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/window_layer.h"
#include "platform/win32/win32_window_handle.h"
#include "platform/win32/win32_window_timers.h"

namespace quillon::platform::win32 {

// The desktop rules' window layer on Win32 windows and controls (handles from HandleOf):
// - a listened window is subclassed (SetWindowSubclass); its key, character and mouse-button
//   messages and the double click on its caption go to the receiver, and the window's own
//   handling is the procedure that was in place before (DefSubclassProc). Each Win32 message
//   is an input event of its own. The hot-key message comes from the hot-key grabber and the
//   end of the session from OnSessionEnd, so the receiver never gets them from here;
// - markers are window properties (SetPropW, EnumPropsExW);
// - timers are SetTimer timers (Win32WindowTimers);
// - the desktop id of a window is its HWND.
// Everything runs on the thread that owns the windows.
class Win32WindowLayer final : public WindowLayer {
public:
    Win32WindowLayer() = default;
    Win32WindowLayer(const Win32WindowLayer&) = delete;
    Win32WindowLayer& operator=(const Win32WindowLayer&) = delete;
    // Takes its subclasses off the windows that are still there.
    ~Win32WindowLayer() override;

    bool Listen(WindowHandle window, MessageReceiver* receiver) override;
    void StopListening(WindowHandle window) override;
    LResult OwnHandling(WindowHandle window) override;
    Modifiers EventModifiers() override;
    Modifiers KeyboardModifiers() override;

    std::vector<std::string> MarkerNames(WindowHandle window) override;
    void SetMarker(WindowHandle window, const char* name, std::uintptr_t value) override;
    void RemoveMarker(WindowHandle window, const char* name) override;

    WindowId DesktopIdOf(WindowHandle window) override;
    void SetText(WindowHandle control, std::string_view text) override;
    void SetReadOnly(WindowHandle control) override;
    void OnSessionEnd(WindowHandle window, std::function<void()> queryEnd,
                      std::function<void()> end) override;
    // The keyboard layout's name of the key (GetKeyNameTextW with the message's lParam); for a
    // key message made by a program, without a scan code, the name from the key table.
    std::string KeyName(const WindowMessage& keyDown) override;

    WindowTimerService& Timers() override { return timers_; }

    struct Listener;
    struct SessionWatch {
        std::function<void()> queryEnd;
        std::function<void()> end;
    };

private:
    static LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR data);
    static LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data);
    Listener* Find(HWND window);
    void Forget(Listener& listener);

    std::map<HWND, std::unique_ptr<Listener>> listeners_;
    std::map<HWND, std::vector<SessionWatch>> sessionWatches_;
    Win32WindowTimers timers_;
};

// The modifiers that the keyboard state of GetKeyState (`async` false: as of the message being
// handled) or GetAsyncKeyState (`async` true: now) reports held.
Modifiers ModifiersFromKeyState(bool async);

}  // namespace quillon::platform::win32
