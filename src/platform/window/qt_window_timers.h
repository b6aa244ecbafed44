#pragma once

#include <QPointer>
#include <QTimer>
#include <map>
#include <utility>

#include "platform/core/window_layer.h"

namespace quillon::platform::window {

// Numbered window timers as QTimers owned by the widget, so they end with it.
class QtWindowTimers final : public WindowTimerService {
public:
    int Start(WindowHandle window, int number, int intervalMs, std::function<void()> tick) override;
    void Stop(WindowHandle window, int number) override;

private:
    QTimer* Find(WindowHandle window, int number);

    // Looked up by handle, never through the widget, so Stop is safe once the widget is gone.
    std::map<std::pair<WindowHandle, int>, QPointer<QTimer>> timers_;
};

}  // namespace quillon::platform::window
