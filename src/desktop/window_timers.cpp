/*
 * Starts and stops numbered window timers through the window layer and keeps a TimerRecord list
 * per object. Ticks of timers started by AddTimer go to the static Tick. Tick finds the record in
 * the thread's current owner, the object last given Init, and calls its TimerFired, stamping and
 * killing one-shot timers first. Init must come before AddTimer, since the window comes from it.
 */
#include "desktop/window_timers.h"

#include <algorithm>

#include "desktop/window_hook.h"
#include "platform/core/window_layer.h"

namespace quillon::desktop {
namespace {

thread_local WindowTimers* tCurrentOwner = nullptr;

}  // namespace

int SetWindowTimer(WindowHandle window, int number, int intervalMs,
                   std::function<void(int number)> tick) {
    WindowLayer* layer = CurrentWindowLayer();
    if (window == nullptr || layer == nullptr) {
        return 0;
    }
    std::function<void()> onTick;
    if (tick) {
        // The number is captured, so one procedure can serve many timers.
        onTick = [number, tick = std::move(tick)] { tick(number); };
    } else {
        // The platform's timers end with their window, so the window is there for each tick.
        onTick = [window, number] {
            WindowHook::Dispatch(window, msg::kTimer, static_cast<WParam>(number), 0);
        };
    }
    // Like the platform, intervals below 10 ms are 10 ms.
    return layer->Timers().Start(window, number, std::max(intervalMs, 10), std::move(onTick));
}

void KillWindowTimer(WindowHandle window, int number) {
    WindowLayer* layer = CurrentWindowLayer();
    if (window != nullptr && layer != nullptr) {
        layer->Timers().Stop(window, number);
    }
}

WindowTimers::~WindowTimers() {
    for (const TimerRecord& record : timers_) {
        // Stops timers that were started and still run: periodic ones, and one-shots whose tick
        // has not come yet (TIMERENDAT 0). A fired one-shot was already killed in Tick.
        if (record.TIMERID != 0 && (record.TIMERKILLATEND == 0 || record.TIMERENDAT == 0)) {
            KillWindowTimer(window_, record.TIMERNUM);
        }
    }
    // Later ticks on this thread then find no owner rather than a destroyed one.
    if (tCurrentOwner == this) {
        tCurrentOwner = nullptr;
    }
}

void WindowTimers::Init(WindowHandle window) {
    tCurrentOwner = this;
    window_ = window;
}

std::int32_t WindowTimers::AddTimer(std::int32_t number, std::int32_t intervalMs, bool oneShot,
                                    bool assignNumber) {
    std::int32_t result = 1;
    if (assignNumber) {
        std::int32_t highest = 0;
        for (const TimerRecord& record : timers_) {
            highest = std::max(highest, record.TIMERNUM);
        }
        // E.g. records numbered 2 and 5 give 6; with no records the number is 1.
        number = highest + 1;
        result = number;
    } else {
        // The old record goes before the restart, so a failed restart leaves no record for that
        // number.
        std::erase_if(timers_, [number](const TimerRecord& r) { return r.TIMERNUM == number; });
    }
    TimerRecord record;
    record.TIMERNUM = number;
    record.TIMERSTARTAT = Now();
    record.TIMERENDAT = 0;
    record.TIMERDURATION = intervalMs;
    record.TIMERKILLATEND = oneShot ? 1 : 0;
    // Tick is static, so each timer reports to whichever object is current on this thread when it
    // fires.
    record.TIMERID = SetWindowTimer(window_, number, intervalMs, &WindowTimers::Tick);
    if (record.TIMERID != 0) {
        timers_.push_back(record);
        if (!assignNumber) {
            result = 0;
        }
    }
    return result;
}

void WindowTimers::TimerFired(std::int32_t) {}

const TimerRecord* WindowTimers::Timer(std::int32_t number) const {
    const auto found = std::find_if(timers_.begin(), timers_.end(), [number](const TimerRecord& r) {
        return r.TIMERNUM == number;
    });
    return found != timers_.end() ? &*found : nullptr;
}

WindowTimers* WindowTimers::CurrentOwner() {
    return tCurrentOwner;
}

void WindowTimers::Tick(int number) {
    WindowTimers* owner = tCurrentOwner;
    if (owner == nullptr) {
        return;
    }
    const auto found =
        std::find_if(owner->timers_.begin(), owner->timers_.end(),
                     [number](const TimerRecord& r) { return r.TIMERNUM == number; });
    if (found == owner->timers_.end()) {
        return;  // a tick without a record is ignored
    }
    // Stamped and killed before TimerFired, so the callback already sees TIMERENDAT set; the
    // record stays in the list.
    if (found->TIMERKILLATEND == 1) {
        found->TIMERENDAT = owner->Now();
        KillWindowTimer(owner->window_, number);
    }
    owner->TimerFired(number);
}

}  // namespace quillon::desktop
