/*
 * Implements the Qt window layer, where a handle is the widget pointer itself. A Listener event
 * filter turns each Qt input event on a widget into a list of window messages for a
 * MessageReceiver. A message that passes every hook reaches the bottom through OwnHandling, which
 * sends the original event on to the widget once while the filter steps aside. Delivery records
 * form a per-thread stack linked through outer, so EventModifiers answers for the event being
 * delivered, nested events included. The layer is a function-local static that the first HandleOf
 * installs.
 */
#include "platform/window/qt_window_layer.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/window_layer.h"
#include "platform/window/qt_window_timers.h"
#include "platform/window/session_end.h"
#include "platform/window/window_messages.h"

namespace quillon::platform::window {
namespace {

// The Qt event whose messages are being delivered, and how far they got.
struct Delivery {
    QObject* receiver = nullptr;  // the widget or viewport the event was sent to
    QEvent* event = nullptr;
    Modifiers modifiers;
    bool runsOwnHandling = false;  // this is the event's last message
    // Set by OwnHandling. It stays false when a hook keeps the message, and that ends delivery of
    // the whole event.
    bool reachedBottom = false;
    // Lets the widget see the event only once, however often OwnHandling is called for the last
    // message. Later calls return ownResult.
    bool ownDone = false;
    // 1 when sendEvent reported the event handled by the widget, else 0.
    LResult ownResult = 0;
    // The delivery that was running on this thread when this one began.
    Delivery* outer = nullptr;
};

// The innermost delivery running on this thread, null outside any event.
thread_local Delivery* tInnermost = nullptr;

class Listener;
using Listeners = std::unordered_map<WindowHandle, Listener*>;

// The event filter that turns one widget's Qt input events (and those of a scroll area's
// viewport) into messages for the widget's receiver, and runs the widget's own handling when a
// message reaches the bottom of the chain.
class Listener final : public QObject {
public:
    Listener(QWidget* widget, MessageReceiver* receiver, Listeners& listeners)
        : QObject(widget), widget_(widget), receiver_(receiver), listeners_(listeners) {
        // Registering replaces any entry for the handle. Forget removes the entry only while it
        // still points at this listener.
        listeners_[HandleOf(widget)] = this;
        widget->installEventFilter(this);
        // A scroll area gets its mouse input on the viewport, so the viewport is watched too and
        // then becomes the delivery's receiver.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
        }
    }

    // Destroyed with the widget, or after Stop.
    ~Listener() override {
        Forget();
        // Stop clears the receiver, so a stopped listener reports no WindowDestroyed.
        if (receiver_ != nullptr) {
            receiver_->WindowDestroyed();
        }
    }

    void SetReceiver(MessageReceiver* receiver) { receiver_ = receiver; }

    // The receiver is cleared first, so a delivery still running falls back to own handling. While
    // a delivery is in progress (current_ set), deletion is deferred so that the running
    // eventFilter frame does not use a deleted object.
    void Stop() {
        receiver_ = nullptr;
        widget_->removeEventFilter(this);
        if (!viewport_.isNull()) {
            viewport_->removeEventFilter(this);
        }
        Forget();
        if (current_ == nullptr) {
            delete this;
        } else {
            deleteLater();
        }
    }

    // The widget's own handling: the event goes on to the widget as if no hook were there.
    LResult OwnHandling() {
        // Outside a delivery there is no event to pass on, so the result is 0.
        if (current_ == nullptr) {
            return 0;
        }
        Delivery& delivery = *current_;
        delivery.reachedBottom = true;
        // For any message but the last, reaching the bottom only lets delivery go on. The widget
        // sees the event at the last message.
        if (!delivery.runsOwnHandling) {
            return 0;
        }
        if (!delivery.ownDone) {
            delivery.ownDone = true;
            // Listing the event in passing_ makes eventFilter let it through to the widget instead
            // of turning it into messages again.
            passing_.push_back(delivery.event);
            const QPointer<Listener> self(this);
            const bool handled = QCoreApplication::sendEvent(delivery.receiver, delivery.event);
            // The widget's handling may destroy the listener, so passing_ is touched only if the
            // listener survived.
            if (!self.isNull()) {
                passing_.erase(std::find(passing_.begin(), passing_.end(), delivery.event));
            }
            delivery.ownResult = handled ? 1 : 0;
        }
        return delivery.ownResult;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A stopped listener, or an event that OwnHandling is passing on, leaves Qt to handle the
        // event normally.
        if (receiver_ == nullptr ||
            std::find(passing_.begin(), passing_.end(), event) != passing_.end()) {
            return false;
        }
        const std::vector<WindowMessage> messages = MessagesOf(event);
        // Events that produce no messages are not intercepted.
        if (messages.empty()) {
            return false;
        }
        Delivery delivery;
        delivery.receiver = watched;
        delivery.event = event;
        delivery.modifiers = ModifiersFromQt(ModifiersOf(event));
        // The delivery is pushed on the per-thread stack and on this listener's own. current_ is
        // restored afterwards, so a nested event on the same listener resumes the outer delivery.
        delivery.outer = tInnermost;
        Delivery* const outer = current_;
        current_ = &delivery;
        tInnermost = &delivery;
        const QPointer<Listener> self(this);
        // Delivery stops if the listener was destroyed during a message.
        for (std::size_t i = 0; i < messages.size() && !self.isNull(); ++i) {
            delivery.runsOwnHandling = i + 1 == messages.size();
            delivery.reachedBottom = false;
            // A Stop during an earlier message clears receiver_, and the remaining messages then
            // go straight to the bottom.
            if (receiver_ != nullptr) {
                receiver_->Receive(messages[i]);
            } else {
                OwnHandling();  // the last hook went meanwhile
            }
            if (!delivery.reachedBottom) {
                break;  // a hook kept the message: the whole event is taken
            }
        }
        // The thread stack is restored even when the listener is gone, because the stack belongs
        // to the thread and not to the listener.
        tInnermost = delivery.outer;
        if (!self.isNull()) {
            current_ = outer;
        }
        // The event was handled, by a hook or by the widget's own handling run from PassOn;
        // accepting it keeps Qt from handing it to the parent a second time.
        event->accept();
        // Returning true keeps Qt from delivering the event to the widget again.
        return true;
    }

private:
    void Forget() {
        const auto found = listeners_.find(HandleOf(widget_));
        // An entry made by a newer listener for the same handle is left alone.
        if (found != listeners_.end() && found->second == this) {
            listeners_.erase(found);
        }
    }

    QWidget* widget_;
    QPointer<QWidget> viewport_;
    MessageReceiver* receiver_;
    Listeners& listeners_;
    // Events that OwnHandling is sending to the widget right now. There is more than one when own
    // handling nests.
    std::vector<QEvent*> passing_;
    // The delivery running on this listener, or null.
    Delivery* current_ = nullptr;
};

class QtWindowLayer final : public WindowLayer {
public:
    bool Listen(WindowHandle window, MessageReceiver* receiver) override {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) {
            return false;
        }
        // Listening again to a widget that is already listened to only swaps the receiver.
        if (Listener* listener = Find(window)) {
            listener->SetReceiver(receiver);
        } else {
            // Parented to the widget, so it is deleted with the widget, and its destructor then
            // reports WindowDestroyed.
            new Listener(widget, receiver, listeners_);  // owned by the widget
        }
        return true;
    }

    void StopListening(WindowHandle window) override {
        if (Listener* listener = Find(window)) {
            listener->Stop();
        }
    }

    LResult OwnHandling(WindowHandle window) override {
        Listener* listener = Find(window);
        return listener != nullptr ? listener->OwnHandling() : 0;
    }

    Modifiers EventModifiers() override {
        // Inside a delivery this is the modifiers recorded with the event. Outside one, it is the
        // keyboard state queried now.
        return tInnermost != nullptr ? tInnermost->modifiers : KeyboardModifiers();
    }

    Modifiers KeyboardModifiers() override {
        return ModifiersFromQt(QGuiApplication::queryKeyboardModifiers());
    }

    std::vector<std::string> MarkerNames(WindowHandle window) override {
        std::vector<std::string> names;
        if (QWidget* widget = WidgetOf(window)) {
            for (const QByteArray& name : widget->dynamicPropertyNames()) {
                names.push_back(name.toStdString());
            }
        }
        return names;
    }

    void SetMarker(WindowHandle window, const char* name, std::uintptr_t value) override {
        // A marker is a dynamic property holding the value as a quintptr. The handle must name a
        // widget.
        WidgetOf(window)->setProperty(name, QVariant::fromValue(static_cast<quintptr>(value)));
    }

    void RemoveMarker(WindowHandle window, const char* name) override {
        // Setting an invalid QVariant removes the dynamic property, so the marker drops out of
        // MarkerNames.
        WidgetOf(window)->setProperty(name, QVariant());
    }

    WindowId DesktopIdOf(WindowHandle window) override {
        QWidget* widget = WidgetOf(window);
        // A null handle gives 0.
        return widget != nullptr ? static_cast<WindowId>(widget->winId()) : 0;
    }

    void SetText(WindowHandle control, std::string_view text) override {
        // Only line edits take text. Other controls are left unchanged.
        if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control))) {
            edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
    }

    void SetReadOnly(WindowHandle control) override {
        if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control))) {
            edit->setReadOnly(true);
        }
    }

    void OnSessionEnd(WindowHandle window, std::function<void()> queryEnd,
                      std::function<void()> end) override {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) {
            return;
        }
        // Each call adds another SessionEnd child, so callbacks from earlier calls stay connected.
        // The widget is the context of both connections.
        auto* ending = new SessionEnd(widget);  // owned by the widget
        QObject::connect(ending, &SessionEnd::QueryEndSession, widget, std::move(queryEnd));
        QObject::connect(ending, &SessionEnd::EndSession, widget, std::move(end));
    }

    WindowTimerService& Timers() override { return timers_; }

private:
    Listener* Find(WindowHandle window) {
        const auto found = listeners_.find(window);
        return found != listeners_.end() ? found->second : nullptr;
    }

    Listeners listeners_;
    QtWindowTimers timers_;
};

}  // namespace

WindowHandle HandleOf(QWidget* widget) {
    // The layer is created on the first call and is installed only while no layer is current. The
    // handle is the widget pointer itself, so WidgetOf casts it back.
    static QtWindowLayer layer;
    if (CurrentWindowLayer() == nullptr) {
        SetCurrentWindowLayer(&layer);
    }
    return reinterpret_cast<WindowHandle>(widget);
}

}  // namespace quillon::platform::window
