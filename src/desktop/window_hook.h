#pragma once

#include <QPointer>
#include <QWidget>
#include <Qt>
#include <cstdint>

#include "platform/window/window_messages.h"

namespace quillon::desktop {

// The message vocabulary of hooks is the window layer's.
using platform::window::LParam;
using platform::window::LResult;
using platform::window::MakeHotKeyLParam;
using platform::window::WParam;
namespace msg = platform::window::msg;

namespace detail {
class HookChain;
}

// A hook in front of one widget's own event handling. Up to eight hooks sit on one widget; the
// one attached last sees each message first and hands it on with PassOn to the one attached
// before it, and the last PassOn reaches the widget's own handling.
//
// The widget's Qt input events reach the hooks as window messages (window_messages.h), those of
// a scroll area's viewport as well. The widget's own handling of a Qt event runs when its last
// message is passed on past the first hook; a hook that does not pass a message on swallows the
// whole event.
class WindowHook {
public:
    static constexpr int kSlots = 8;

    WindowHook() = default;
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;
    virtual ~WindowHook();  // detaches

    // Takes the first free slot of the widget; refused (false) when all eight are taken, when
    // this hook is attached already, or without a widget. CONTROLFEQ becomes `controlNumber`, or 0
    // with `noControl`.
    bool Attach(QWidget* window, int controlNumber, bool noControl);
    // Takes the hook out; the hooks attached before and after it keep their order.
    void Detach();

    // Hands a message to the hook attached before this one, or to the widget's own handling.
    LResult PassOn(QWidget* window, std::uint32_t message, WParam wParam, LParam lParam);
    // Sees a message first; the default passes it on.
    virtual LResult TakeMessage(QWidget* window, std::uint32_t message, WParam wParam,
                                LParam lParam);

    // Delivers a message to the chain of `window` as if the platform had sent it: the hook
    // attached last sees it first. Without hooks, or past the last PassOn, the result is 0.
    static LResult Dispatch(QWidget* window, std::uint32_t message, WParam wParam, LParam lParam);

    // The modifiers in force for the message being handled: those of the Qt input event it
    // came from, otherwise the keyboard state now.
    static Qt::KeyboardModifiers CurrentModifiers();

    // Name of the widget property that marks slot n as taken.
    static const char* SlotPropertyName(int slot);

    bool IsAttached() const { return !window_.isNull(); }
    QWidget* WNDHANDLE() const { return window_.data(); }
    int PROPNUM() const { return propNum_; }
    int CONTROLFEQ() const { return controlFeq_; }

private:
    friend class detail::HookChain;
    QPointer<QWidget> window_;
    QPointer<detail::HookChain> chain_;
    int propNum_ = -1;
    int controlFeq_ = 0;
};

}  // namespace quillon::desktop
