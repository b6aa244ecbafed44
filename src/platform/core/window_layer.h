#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/window_handle.h"
#include "platform/core/window_id.h"
#include "platform/core/window_messages.h"

namespace quillon {

// Receives the messages of one window's input: the window's hook chain.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // One message of an input event. Passed on past the first hook, it reaches the window's own
    // handling through WindowLayer::OwnHandling.
    virtual LResult Receive(const WindowMessage& message) = 0;
    // The window is being destroyed; no message follows.
    virtual void WindowDestroyed() = 0;
};

// Numbered timers of a window, on the window's thread.
class WindowTimerService {
public:
    virtual ~WindowTimerService() = default;
    // Starts timer `number` of the window, or restarts it with the new interval and tick when it
    // runs already; `tick` runs every `intervalMs` until Stop or the end of the window. Returns
    // the platform's identifier of the timer, 0 when it could not be started.
    virtual int Start(WindowHandle window, int number, int intervalMs,
                      std::function<void()> tick) = 0;
    // Stops timer `number` of the window; harmless when it does not run, also once the window
    // is gone. A tick running now finishes first.
    virtual void Stop(WindowHandle window, int number) = 0;
};

// What the desktop rules (hooks, timers, the recorder, the locators, the hot keys) ask of the
// window layer, for the program's own windows and controls.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    // The window's input reaches `receiver` as messages until StopListening or the end of the
    // window; false without a window.
    virtual bool Listen(WindowHandle window, MessageReceiver* receiver) = 0;
    virtual void StopListening(WindowHandle window) = 0;
    // The window's own handling of the input event whose message the window's receiver is
    // handling: it runs once, with the event's last message, and its result is returned (0 for
    // the earlier messages).
    virtual LResult OwnHandling(WindowHandle window) = 0;
    // The modifiers in force for the input event being handled.
    virtual Modifiers EventModifiers() = 0;
    // The modifiers held on the keyboard now.
    virtual Modifiers KeyboardModifiers() = 0;

    // The names of the window's named markers (the window properties of others included).
    virtual std::vector<std::string> MarkerNames(WindowHandle window) = 0;
    virtual void SetMarker(WindowHandle window, const char* name, std::uintptr_t value) = 0;
    virtual void RemoveMarker(WindowHandle window, const char* name) = 0;

    // The window as the desktop knows it (hot keys are registered for it); 0 for none.
    virtual WindowId DesktopIdOf(WindowHandle window) = 0;
    // An entry control's text; the user can no longer type into a read-only one.
    virtual void SetText(WindowHandle control, std::string_view text) = 0;
    virtual void SetReadOnly(WindowHandle control) = 0;
    // Calls `queryEnd` and then `end` each time the user's session ends, while the window lives.
    virtual void OnSessionEnd(WindowHandle window, std::function<void()> queryEnd,
                              std::function<void()> end) = 0;
    // The display name of the key of a key-down message, as the hot-key recorder shows it; empty
    // when the platform has none. By default the name from the key table (VirtualKeyName).
    virtual std::string KeyName(const WindowMessage& keyDown);

    virtual WindowTimerService& Timers() = 0;
};

// The window layer the program runs on: the window layer sets itself (the Qt layer on its first
// window handle), a test its fake. Null before.
WindowLayer* CurrentWindowLayer();
void SetCurrentWindowLayer(WindowLayer* layer);

}  // namespace quillon
