/*
 * Tests WindowTimers, which keeps per-number timer records for one window and calls TimerFired
 * when a number ticks. Init binds the object to a window handle and makes it the thread's current
 * owner, and AddTimer then starts or replaces numbered timers on that window. Ticks go to
 * whichever object last called Init, and only for numbers it has a record of. The last test uses
 * the free functions SetWindowTimer and KillWindowTimer, whose ticks arrive as timer messages
 * through the window's hooks.
 */
#include "desktop/window_timers.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <map>

#include "desktop/window_hook.h"
#include "platform/window/qt_window_layer.h"
#include "support/qt_test_util.h"

namespace quillon::desktop {
namespace {

using platform::window::HandleOf;
using testing::RunEventLoop;

// Counts how often each timer number fires, for checks after running the event loop.
class CountingTimers : public WindowTimers {
public:
    void TimerFired(std::int32_t number) override { ++fired[number]; }
    std::map<std::int32_t, int> fired;
};

TEST(WindowTimers, NumbersAssignedAndExplicit) {
    QWidget window;
    CountingTimers timers;
    timers.Init(HandleOf(&window));
    // With the last argument true the number is assigned and returned, starting at 1. With it
    // false the given number is used and 0 means success. After 1 and 7 exist, the next assigned
    // number is 8, the highest plus one.
    EXPECT_EQ(timers.AddTimer(0, 1000, false, true), 1) << "first assigned number";
    EXPECT_EQ(timers.AddTimer(7, 1000, false, false), 0) << "explicit: 0 is success";
    EXPECT_EQ(timers.AddTimer(0, 1000, false, true), 8) << "highest plus one";
    EXPECT_EQ(timers.TIMERS().size(), 3u);
}

TEST(WindowTimers, AddingARunningNumberReplacesIt) {
    QWidget window;
    CountingTimers timers;
    timers.Init(HandleOf(&window));
    ASSERT_EQ(timers.AddTimer(4, 5000, false, false), 0);
    // Adding number 4 again keeps one record but takes the new 10 ms interval; at least two ticks
    // within 120 ms show the 5000 ms timer was replaced.
    ASSERT_EQ(timers.AddTimer(4, 10, false, false), 0);
    ASSERT_EQ(timers.TIMERS().size(), 1u);
    EXPECT_EQ(timers.Timer(4)->TIMERDURATION, 10);
    RunEventLoop(120);
    EXPECT_GE(timers.fired[4], 2) << "the platform timer runs at the new interval";
}

TEST(WindowTimers, AOneShotFiresOnceAndRecordsWhen) {
    QWidget window;
    CountingTimers timers;
    // A fixed clock makes the start and end times recorded for the timer checkable.
    timers.SetClock([] { return 4242; });
    timers.Init(HandleOf(&window));
    ASSERT_EQ(timers.AddTimer(3, 10, true, false), 0);
    // TIMERENDAT stays 0 until the timer has fired.
    EXPECT_EQ(timers.Timer(3)->TIMERENDAT, 0);
    RunEventLoop(100);
    // Third argument true: fires exactly once in 100 ms despite its 10 ms interval, and its record
    // is kept afterwards.
    EXPECT_EQ(timers.fired[3], 1);
    ASSERT_NE(timers.Timer(3), nullptr) << "the record stays";
    EXPECT_EQ(timers.Timer(3)->TIMERENDAT, 4242);
    EXPECT_EQ(timers.Timer(3)->TIMERSTARTAT, 4242);
}

TEST(WindowTimers, WithoutAWindowNothingStarts) {
    CountingTimers timers;
    timers.Init(nullptr);
    // With a null window AddTimer answers 1 and stores no record.
    EXPECT_EQ(timers.AddTimer(4, 10, false, false), 1);
    EXPECT_TRUE(timers.TIMERS().empty());
}

// Init on the second object makes it the owner, so ticks of the first object's timer 4 reach
// neither object. Only once the owner adds its own timer 4 does it count ticks.
TEST(WindowTimers, TheLastInitOnAThreadReceivesItsTicks) {
    QWidget window;
    CountingTimers first;
    CountingTimers second;
    first.Init(HandleOf(&window));
    first.AddTimer(4, 10, false, false);
    second.Init(HandleOf(&window));
    EXPECT_EQ(WindowTimers::CurrentOwner(), &second);
    RunEventLoop(60);
    EXPECT_EQ(first.fired[4], 0);
    EXPECT_EQ(second.fired[4], 0) << "a tick without a record of the owner is ignored";
    second.AddTimer(4, 10, false, false);
    RunEventLoop(60);
    EXPECT_GE(second.fired[4], 1);
}

// Destroying the window stops its timers; no tick arrives in the 40 ms afterwards.
TEST(WindowTimers, TimersEndWithTheirWindow) {
    CountingTimers timers;
    {
        QWidget window;
        timers.Init(HandleOf(&window));
        timers.AddTimer(4, 10, false, false);
    }
    RunEventLoop(40);
    EXPECT_EQ(timers.fired[4], 0);
}

TEST(WindowTimers, ATimerWithoutProcedureTicksAsAMessage) {
    QWidget window;
    class TickHook : public WindowHook {
    public:
        LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
            if (m == msg::kTimer && wp == 2) {
                ++ticks;
            }
            return PassOn(w, m, wp, lp);
        }
        int ticks = 0;
    } hook;
    hook.Attach(HandleOf(&window), 0, true);
    // Non-zero means the timer started. Its ticks reach the window's hooks as timer messages whose
    // wParam is the timer number 2.
    ASSERT_NE(SetWindowTimer(HandleOf(&window), 2, 10), 0);
    RunEventLoop(60);
    KillWindowTimer(HandleOf(&window), 2);
    const int ticks = hook.ticks;
    EXPECT_GE(ticks, 1);
    // After KillWindowTimer the count must stay the same for a further 40 ms.
    RunEventLoop(40);
    EXPECT_EQ(hook.ticks, ticks);
}

}  // namespace
}  // namespace quillon::desktop
