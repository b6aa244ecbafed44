#pragma once

#include <cstdint>

#include "platform/core/window_handle.h"
#include "platform/core/window_messages.h"

namespace quillon::desktop {

// The message vocabulary of hooks is the platform's.
using quillon::LParam;
using quillon::LResult;
using quillon::MakeHotKeyLParam;
using quillon::Modifier;
using quillon::Modifiers;
using quillon::WParam;
namespace msg = quillon::msg;

namespace detail {
class HookChain;
}

// A hook in front of one window's or control's own handling of its input. Up to eight hooks sit
// on one window; the one attached last sees each message first and hands it on with PassOn to
// the one attached before it, and the last PassOn reaches the window's own handling.
//
// The window layer turns the window's input events into messages (platform/core/window_layer.h).
// The window's own handling of an input event runs when its last message is passed on past the
// first hook; a hook that does not pass a message on swallows the whole event. Each hook marks
// its slot with a named marker on the window (a window property), so the slots that others
// have marked count as taken.
class WindowHook {
public:
    static constexpr int kSlots = 8;

    WindowHook() = default;
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;
    virtual ~WindowHook();  // detaches

    // Takes the first free slot of the window; refused (false) when all eight are taken, when
    // this hook is attached already, or without a window. CONTROLFEQ becomes `controlNumber`, or
    // 0 with `noControl`.
    bool Attach(WindowHandle window, int controlNumber, bool noControl);
    // Takes the hook out; the hooks attached before and after it keep their order.
    void Detach();

    // Hands a message to the hook attached before this one, or to the window's own handling.
    LResult PassOn(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    // Sees a message first; the default passes it on.
    virtual LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                LParam lParam);

    // Delivers a message to the chain of `window` as if the platform had sent it: the hook
    // attached last sees it first. Without hooks, or past the last PassOn, the result is 0.
    static LResult Dispatch(WindowHandle window, std::uint32_t message, WParam wParam,
                            LParam lParam);

    // The modifiers in force for the message being handled: those of the input event it came
    // from, otherwise the keyboard state now.
    static Modifiers CurrentModifiers();

    // Name of the window marker that marks slot n as taken.
    static const char* SlotPropertyName(int slot);

    bool IsAttached() const { return window_ != nullptr; }
    WindowHandle WNDHANDLE() const { return window_; }
    int PROPNUM() const { return propNum_; }
    int CONTROLFEQ() const { return controlFeq_; }

protected:
    // The window went while this hook was attached; the hook is detached already.
    virtual void WindowDestroyed(WindowHandle) {}

private:
    friend class detail::HookChain;
    WindowHandle window_ = nullptr;
    detail::HookChain* chain_ = nullptr;
    int propNum_ = -1;
    int controlFeq_ = 0;
};

}  // namespace quillon::desktop
