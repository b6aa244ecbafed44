// Window timers on in-memory platform timers that tick when the test says so.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "desktop/window_hook.h"
#include "desktop/window_timers.h"
#include "support/fake_window_layer.h"

namespace quillon::desktop {
namespace {

using quillon::testing::FakeWindowLayer;

// Records each tick the base class delivers, keyed by timer number; a number never delivered reads
// as zero because the map's operator[] inserts it at zero.
class CountingTimers : public WindowTimers {
public:
    void TimerFired(std::int32_t number) override { ++fired[number]; }
    std::map<std::int32_t, int> fired;
};

// The steps run in order against one owner, so each expected result depends on the records left
// before it: once 1 and 7 exist the next assigned number is 7 + 1 = 8, and after the refused
// assignment of 9 the next one is 9 again because nothing was stored.
TEST(WindowTimersRules, NumbersAssignedAndExplicit) {
    struct Step {
        std::int32_t number;
        bool assign;
        bool platformRefuses;
        // What AddTimer returns: the number itself when it was assigned, otherwise 0 for success
        // and 1 for failure.
        std::int32_t result;
    };
    const Step steps[] = {
        {0, true, false, 1},   // the first assigned number
        {7, false, false, 0},  // explicit: 0 is success
        {0, true, false, 8},   // the highest plus one
        {7, false, false, 0},  // a running number is replaced, not added
        {9, false, true, 1},   // refused by the platform: 1, and no record
        {0, true, true, 9},    // an assigned number is returned even when refused
        {0, true, false, 9},   // ... and nothing was kept of it
    };
    FakeWindowLayer layer;
    CountingTimers timers;
    timers.Init(layer.NewWindow());
    for (const Step& s : steps) {
        // The refusal flag is set before every step so a refusal never carries over into the next
        // one.
        layer.timers.refuse = s.platformRefuses;
        EXPECT_EQ(timers.AddTimer(s.number, 1000, false, s.assign), s.result)
            << s.number << (s.assign ? " assigned" : " explicit");
    }
    std::vector<std::int32_t> numbers;
    for (const TimerRecord& record : timers.TIMERS()) {
        numbers.push_back(record.TIMERNUM);
    }
    // Record order shows that replacing 7 dropped its old record and appended the new one after 8;
    // the refused explicit 9 left nothing, so the trailing 9 is the last assigned one.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 8, 7, 9}));
}

TEST(WindowTimersRules, ARunningNumberRestartsWithTheNewInterval) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    CountingTimers timers;
    timers.Init(window);
    ASSERT_EQ(timers.AddTimer(4, 5000, false, false), 0);
    ASSERT_EQ(timers.AddTimer(4, 3, false, false), 0);
    ASSERT_EQ(timers.TIMERS().size(), 1u);
    EXPECT_EQ(timers.Timer(4)->TIMERDURATION, 3);
    // The record keeps the asked 3 ms while the platform timer was started with the 10 ms floor.
    EXPECT_EQ(layer.timers.running.at({window, 4}).intervalMs, 10) << "below 10 ms is 10 ms";
    layer.timers.Fire(window, 4);
    layer.timers.Fire(window, 4);
    // Both ticks count, since a repeating timer stays running after each tick.
    EXPECT_EQ(timers.fired[4], 2);
}

TEST(WindowTimersRules, AOneShotFiresOnceAndRecordsWhen) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    CountingTimers timers;
    std::int32_t now = 4242;
    // The injected clock makes the start and end times predictable: 4242 when added, 4300 when the
    // tick arrives.
    timers.SetClock([&now] { return now; });
    timers.Init(window);
    ASSERT_EQ(timers.AddTimer(3, 10, true, false), 0);
    // Zero marks a one-shot that has not fired yet.
    EXPECT_EQ(timers.Timer(3)->TIMERENDAT, 0);
    now = 4300;
    ASSERT_TRUE(layer.timers.Fire(window, 3));
    EXPECT_FALSE(layer.timers.Runs(window, 3)) << "the platform timer is stopped";
    EXPECT_EQ(timers.fired[3], 1);
    ASSERT_NE(timers.Timer(3), nullptr) << "the record stays";
    EXPECT_EQ(timers.Timer(3)->TIMERSTARTAT, 4242);
    EXPECT_EQ(timers.Timer(3)->TIMERENDAT, 4300);
}

TEST(WindowTimersRules, TheLastInitOnAThreadReceivesItsTicks) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    CountingTimers first;
    CountingTimers second;
    first.Init(window);
    first.AddTimer(4, 10, false, false);
    second.Init(window);
    // CurrentOwner is asked of the class, not an instance, so the second Init replaces the first
    // as the receiver of ticks on this thread.
    EXPECT_EQ(WindowTimers::CurrentOwner(), &second);
    // The platform timer was started through first, but the tick goes to second, which has no
    // record numbered 4.
    layer.timers.Fire(window, 4);
    EXPECT_EQ(first.fired[4], 0);
    EXPECT_EQ(second.fired[4], 0) << "a tick without a record of the owner is ignored";
    second.AddTimer(4, 10, false, false);
    layer.timers.Fire(window, 4);
    EXPECT_EQ(second.fired[4], 1);
}

TEST(WindowTimersRules, WithoutAWindowOrAfterTheOwnerNothingRuns) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    {
        CountingTimers timers;
        // With no window, an explicit AddTimer fails with 1 and keeps no record.
        timers.Init(nullptr);
        EXPECT_EQ(timers.AddTimer(4, 10, false, false), 1);
        EXPECT_TRUE(timers.TIMERS().empty());
        timers.Init(window);
        timers.AddTimer(5, 10, false, false);
    }
    EXPECT_FALSE(layer.timers.Runs(window, 5)) << "the owner stops its timers as it goes";
    // Destroying the owner also clears the owner slot.
    EXPECT_EQ(WindowTimers::CurrentOwner(), nullptr);
}

TEST(WindowTimersRules, ATimerWithoutProcedureTicksAsAMessage) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    class TickHook : public WindowHook {
    public:
        LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
            if (m == msg::kTimer) {
                ticks.push_back(wp);
            }
            return PassOn(w, m, wp, lp);
        }
        std::vector<WParam> ticks;
    } hook;
    hook.Attach(window, 0, true);
    // A nonzero return means the platform timer started; it has no procedure, so each tick reaches
    // the window's hooks as msg::kTimer with the number in the WParam.
    ASSERT_NE(SetWindowTimer(window, 2, 100), 0);
    layer.timers.Fire(window, 2);
    KillWindowTimer(window, 2);
    // Fire returns false once the timer is killed, so exactly one tick reached the hook.
    EXPECT_FALSE(layer.timers.Fire(window, 2));
    EXPECT_EQ(hook.ticks, (std::vector<WParam>{2}));
}

}  // namespace
}  // namespace quillon::desktop
