/*
 * Checks that SIGTERM and SIGHUP, once ForwardSessionEnd is set up for a widget's handle, reach
 * that widget's hooks as a query-end-session message (wParam 0) followed by an end-session message
 * (wParam 1). It also checks that leaving the scope puts both signals back to default handling. A
 * second SessionEnd made while the first is alive is expected not to take the signals, so only one
 * instance handles them at a time.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "desktop/session_end_messages.h"
#include "desktop/window_hook.h"
#include "platform/window/qt_window_layer.h"
#include "platform/window/session_end.h"
#include "support/qt_test_util.h"

namespace quillon::desktop {
namespace {

// Records each message number and wParam, then passes the message on so the rest of the chain
// still runs.
class SessionHook : public WindowHook {
public:
    LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
        seen.emplace_back(m, wp);
        return PassOn(w, m, wp, lp);
    }
    std::vector<std::pair<std::uint32_t, WParam>> seen;
};

// Reads the installed handler without changing it, by passing a null new action to sigaction and
// taking sa_handler from the old one.
void (*CurrentHandler(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(SessionEnd, TerminationSignalsReachTheWindowsHooksAsSessionEnd) {
    // The test must start from default handling, so that the final checks show the handler being
    // restored rather than inherited.
    ASSERT_EQ(CurrentHandler(SIGTERM), SIG_DFL);
    SessionHook hook;
    {
        QWidget window;
        hook.Attach(platform::window::HandleOf(&window), 0, true);
        ForwardSessionEnd(platform::window::HandleOf(&window));
        platform::window::SessionEnd second;  // one at a time
        EXPECT_FALSE(second.HandlesSignals());

        // Both signals are expected to give the same query-then-end pair; the log is cleared first
        // so each signal is checked on its own.
        for (const int signal : {SIGTERM, SIGHUP}) {
            hook.seen.clear();
            ::raise(signal);
            // The messages are only checked after the event loop has run for 50 ms.
            testing::RunEventLoop(50);
            const std::vector<std::pair<std::uint32_t, WParam>> expected = {
                {msg::kQueryEndSession, 0}, {msg::kEndSession, 1}};
            EXPECT_EQ(hook.seen, expected) << signal;
        }
    }
    // Default handling again means a later SIGTERM or SIGHUP ends the process instead of reaching
    // the hooks.
    EXPECT_EQ(CurrentHandler(SIGTERM), SIG_DFL) << "the signals end the process again";
    EXPECT_EQ(CurrentHandler(SIGHUP), SIG_DFL);
}

}  // namespace
}  // namespace quillon::desktop
