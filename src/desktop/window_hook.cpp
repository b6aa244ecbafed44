#include "desktop/window_hook.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace quillon::desktop {
namespace detail {
namespace {

// The Qt event whose messages are being delivered, and how far they got.
struct Delivery {
    QObject* receiver = nullptr;  // the widget or viewport the event was sent to
    QEvent* event = nullptr;      // null for a message from Dispatch
    Qt::KeyboardModifiers modifiers;
    bool runsNativeHandling = false;  // this is the event's last message
    bool reachedBottom = false;
    bool nativeDone = false;
    LResult nativeResult = 0;
};

thread_local Delivery* tInnermost = nullptr;

std::unordered_map<const QWidget*, HookChain*>& Chains() {
    static std::unordered_map<const QWidget*, HookChain*> chains;
    return chains;
}

}  // namespace

// The hooks of one widget in the order they were attached, and the event filter that turns the
// widget's Qt events into messages for them.
class HookChain final : public QObject {
public:
    explicit HookChain(QWidget* widget) : QObject(widget), widget_(widget) {
        Chains()[widget] = this;
        widget->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
        }
    }

    ~HookChain() override {
        Chains().erase(widget_);
        for (WindowHook* hook : hooks_) {
            hook->chain_ = nullptr;
            hook->window_ = nullptr;
            hook->propNum_ = -1;
        }
    }

    static HookChain* Of(const QWidget* widget) {
        const auto found = Chains().find(widget);
        return found == Chains().end() ? nullptr : found->second;
    }

    bool Add(WindowHook* hook) {
        if (hooks_.size() >= WindowHook::kSlots) {
            return false;
        }
        // Only the eight slot names count: properties of others are left alone.
        const QList<QByteArray> taken = widget_->dynamicPropertyNames();
        for (int slot = 0; slot < WindowHook::kSlots; ++slot) {
            const char* name = WindowHook::SlotPropertyName(slot);
            if (!taken.contains(QByteArray(name))) {
                widget_->setProperty(name, QVariant::fromValue(reinterpret_cast<quintptr>(hook)));
                hook->propNum_ = slot;
                hooks_.push_back(hook);
                return true;
            }
        }
        return false;
    }

    void Remove(WindowHook* hook) {
        const auto found = std::find(hooks_.begin(), hooks_.end(), hook);
        if (found == hooks_.end()) {
            return;
        }
        hooks_.erase(found);
        widget_->setProperty(WindowHook::SlotPropertyName(hook->propNum_), QVariant());
        if (hooks_.empty()) {
            // Without hooks the widget handles its events as if none had ever been attached.
            widget_->removeEventFilter(this);
            if (viewport_ != nullptr) {
                viewport_->removeEventFilter(this);
            }
            Chains().erase(widget_);
            if (depth_ == 0) {
                delete this;
            } else {
                deleteLater();
            }
        }
    }

    LResult Deliver(Delivery& delivery, const platform::window::WindowMessage& m) {
        if (hooks_.empty()) {
            return Bottom(delivery);
        }
        Delivery* const outer = current_;
        Delivery* const outerInnermost = tInnermost;
        current_ = &delivery;
        tInnermost = &delivery;
        ++depth_;
        const LResult result = hooks_.back()->TakeMessage(widget_, m.message, m.wParam, m.lParam);
        --depth_;
        current_ = outer;
        tInnermost = outerInnermost;
        return result;
    }

    LResult PassOn(const WindowHook* hook, QWidget* window,
                   const platform::window::WindowMessage& m) {
        const auto found = std::find(hooks_.begin(), hooks_.end(), hook);
        if (found != hooks_.end() && found != hooks_.begin()) {
            return (*(found - 1))->TakeMessage(window, m.message, m.wParam, m.lParam);
        }
        return current_ != nullptr ? Bottom(*current_) : 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (std::find(passing_.begin(), passing_.end(), event) != passing_.end()) {
            return false;
        }
        const std::vector<platform::window::WindowMessage> messages =
            platform::window::MessagesOf(event);
        if (messages.empty() || hooks_.empty()) {
            return false;
        }
        Delivery delivery;
        delivery.receiver = watched;
        delivery.event = event;
        delivery.modifiers = platform::window::ModifiersOf(event);
        const QPointer<HookChain> self(this);
        for (std::size_t i = 0; i < messages.size() && !self.isNull(); ++i) {
            delivery.runsNativeHandling = i + 1 == messages.size();
            delivery.reachedBottom = false;
            Deliver(delivery, messages[i]);
            if (!delivery.reachedBottom) {
                break;  // a hook kept the message: the whole event is taken
            }
        }
        // The event was handled, by a hook or by the widget's own handling run from PassOn;
        // accepting it keeps Qt from handing it to the parent a second time.
        event->accept();
        return true;
    }

private:
    // The widget's own handling: the event goes on to the widget as if no hook were there.
    LResult Bottom(Delivery& delivery) {
        delivery.reachedBottom = true;
        if (delivery.event == nullptr || !delivery.runsNativeHandling) {
            return 0;
        }
        if (!delivery.nativeDone) {
            delivery.nativeDone = true;
            passing_.push_back(delivery.event);
            const QPointer<HookChain> self(this);
            const bool handled = QCoreApplication::sendEvent(delivery.receiver, delivery.event);
            if (!self.isNull()) {
                passing_.erase(std::find(passing_.begin(), passing_.end(), delivery.event));
            }
            delivery.nativeResult = handled ? 1 : 0;
        }
        return delivery.nativeResult;
    }

    QWidget* widget_;
    QPointer<QWidget> viewport_;
    std::vector<WindowHook*> hooks_;
    std::vector<QEvent*> passing_;
    Delivery* current_ = nullptr;
    int depth_ = 0;
};

}  // namespace detail

WindowHook::~WindowHook() {
    Detach();
}

bool WindowHook::Attach(QWidget* window, int controlNumber, bool noControl) {
    if (window == nullptr || IsAttached()) {
        return false;
    }
    detail::HookChain* chain = detail::HookChain::Of(window);
    const bool created = chain == nullptr;
    if (created) {
        chain = new detail::HookChain(window);  // owned by the widget
    }
    if (!chain->Add(this)) {
        if (created) {
            delete chain;
        }
        return false;
    }
    window_ = window;
    chain_ = chain;
    controlFeq_ = noControl ? 0 : controlNumber;
    return true;
}

void WindowHook::Detach() {
    if (!chain_.isNull()) {
        detail::HookChain* chain = chain_.data();
        chain_ = nullptr;
        chain->Remove(this);
    }
    window_ = nullptr;
    propNum_ = -1;
}

LResult WindowHook::PassOn(QWidget* window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (chain_.isNull()) {
        return 0;
    }
    return chain_->PassOn(this, window, {message, wParam, lParam});
}

LResult WindowHook::TakeMessage(QWidget* window, std::uint32_t message, WParam wParam,
                                LParam lParam) {
    return PassOn(window, message, wParam, lParam);
}

LResult WindowHook::Dispatch(QWidget* window, std::uint32_t message, WParam wParam, LParam lParam) {
    detail::HookChain* chain = detail::HookChain::Of(window);
    if (chain == nullptr) {
        return 0;
    }
    detail::Delivery delivery;
    delivery.modifiers = QGuiApplication::queryKeyboardModifiers();
    return chain->Deliver(delivery, {message, wParam, lParam});
}

Qt::KeyboardModifiers WindowHook::CurrentModifiers() {
    if (detail::tInnermost != nullptr && detail::tInnermost->event != nullptr) {
        return detail::tInnermost->modifiers;
    }
    return QGuiApplication::queryKeyboardModifiers();
}

const char* WindowHook::SlotPropertyName(int slot) {
    static constexpr std::array<const char*, kSlots> kNames = {
        "xCallBackClassProp",  "xCallBackClassProp1", "xCallBackClassProp2", "xCallBackClassProp3",
        "xCallBackClassProp4", "xCallBackClassProp5", "xCallBackClassProp6", "xCallBackClassProp7"};
    return slot >= 0 && slot < kSlots ? kNames[static_cast<std::size_t>(slot)] : "";
}

}  // namespace quillon::desktop
