/*
 * Keeps one QTimer per window handle and number, parented to the widget. A map entry whose timer
 * died with its widget is dropped when Find meets it.
 */
#include "platform/window/qt_window_timers.h"

#include "platform/window/qt_window_layer.h"

namespace quillon::platform::window {

QTimer* QtWindowTimers::Find(WindowHandle window, int number) {
    const auto found = timers_.find({window, number});
    if (found == timers_.end()) {
        return nullptr;
    }
    if (found->second.isNull()) {
        timers_.erase(found);  // it ended with its widget
        return nullptr;
    }
    return found->second.data();
}

int QtWindowTimers::Start(WindowHandle window, int number, int intervalMs,
                          std::function<void()> tick) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return 0;
    }
    // Starting a number that already runs reuses its timer: the old tick is disconnected and the
    // interval starts again.
    QTimer* timer = Find(window, number);
    if (timer == nullptr) {
        timer = new QTimer(widget);  // ends with the widget
        timers_[{window, number}] = timer;
    }
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
    timer->start(intervalMs);
    // Returns the Qt timer id, or 0 when the timer is not running.
    return timer->timerId() > 0 ? timer->timerId() : 0;
}

void QtWindowTimers::Stop(WindowHandle window, int number) {
    if (QTimer* timer = Find(window, number)) {
        // The entry is erased before stopping, so a later Start for this number makes a new timer.
        timers_.erase({window, number});
        // It may be the timer whose tick is running now: let it finish first.
        timer->stop();
        timer->deleteLater();
    }
}

}  // namespace quillon::platform::window
