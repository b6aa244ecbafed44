#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "db/engine_yield.h"

namespace quillon::platform::window {

// Lets timers and posted events run inside a long loop of the window's thread, without handing
// user input to the windows meanwhile. It yields at most every 5 ms: a loop of ten thousand
// records pays for a few hundred yields, not ten thousand.
class EventLoopYield final : public db::EngineYield {
public:
    EventLoopYield() { sinceLast_.start(); }
    void Yield() override {
        if (sinceLast_.elapsed() >= kEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceLast_.restart();
        }
    }

private:
    static constexpr qint64 kEveryMs = 5;
    QElapsedTimer sinceLast_;
};

}  // namespace quillon::platform::window
