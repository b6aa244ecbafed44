// The desktop rules on real Win32 windows: the hook chain by subclassing, slots as window
// properties, the end of the session, timers by SetTimer, and the recorder on real key presses.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/global_hot_key.h"
#include "desktop/hot_key_entry.h"
#include "desktop/session_end_messages.h"
#include "desktop/window_hook.h"
#include "desktop/window_timers.h"
#include "platform/win32/win32_hot_keys.h"
#include "platform/win32/win32_window_layer.h"
#include "win32_services/win32_test_windows.h"

namespace quillon::desktop {
namespace {

using platform::win32::HandleOf;
using testing::Activate;
using testing::EntryIn;
using testing::PressKey;
using testing::PumpUntil;
using testing::TextOf;
using testing::TopWindow;
using testing::UniqueWindow;

// One log entry: the number a LoggingHook was built with and the message it saw; the defaulted
// equality lets whole logs be compared with the expected vectors.
struct Seen {
    int hook;
    std::uint32_t message;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Writes down the key downs and characters it sees, with the modifiers in force; passes every
// message on unless told to keep one.
class LoggingHook : public WindowHook {
public:
    // The log is shared by every hook of a test and is not owned; entries go in as each hook sees
    // the message, so the log's order is the order of the chain.
    LoggingHook(int name, std::vector<Seen>* log) : name_(name), log_(log) {}
    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override {
        // Only these five kinds are logged, so key releases, painting and other traffic never
        // enter the expected sequences.
        if (message == msg::kKeyDown || message == msg::kChar || message == msg::kTimer ||
            message == msg::kQueryEndSession || message == msg::kEndSession) {
            log_->push_back({name_, message});
        }
        if (message == msg::kKeyDown) {
            // The modifiers in force when the key down arrives, keyed by virtual key; a later key
            // down of the same key overwrites the entry.
            keyDownModifiers[wParam] = CurrentModifiers();
        }
        // Returning without PassOn stops the message here: hooks attached earlier and the control
        // itself never get it, and 7 is the result the callers see.
        if (message == keep) {
            return 7;
        }
        return PassOn(window, message, wParam, lParam);
    }
    // The message kind this hook keeps; the tests set it after attaching.
    std::uint32_t keep = 0;
    std::map<WParam, Modifiers> keyDownModifiers;  // of the last key down of each key

private:
    int name_;
    std::vector<Seen>* log_;
};

// Counts the key releases that reach the window past every hook: a subclass of its own,
// installed before the hooks.
class KeyUps {
public:
    // Added to the entry before any hook, this subclass runs after subclasses added later, so it
    // counts only what every hook passed on.
    explicit KeyUps(HWND window) : window_(window) {
        ::SetWindowSubclass(window_, &Proc, 0x7E57, reinterpret_cast<DWORD_PTR>(this));
    }
    // Removed before the object goes, because Proc reaches this object through the subclass data;
    // the same id as in the constructor picks this subclass.
    ~KeyUps() { ::RemoveWindowSubclass(window_, &Proc, 0x7E57); }
    int count = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        // Both kinds count: a key released while Alt is held comes as WM_SYSKEYUP, and Type's wait
        // depends on it in the recorder's Alt cases.
        if (message == WM_KEYUP || message == WM_SYSKEYUP) {
            ++reinterpret_cast<KeyUps*>(data)->count;
        }
        // Passed on so the edit control still handles the release.
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    HWND window_;
};

// Members are made in declaration order: the window, then the entry inside it, then the release
// counter on the entry.
class Win32WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(top);
        ASSERT_NE(entry, nullptr);
        // SendInput delivers keys to the focus of the foreground window, so without this the typed
        // keys would land elsewhere.
        ASSERT_TRUE(Activate(top.get(), entry)) << "the test's window takes the keyboard";
    }

    // Types one key into the entry and waits until its release has come through.
    void Type(WORD key, std::initializer_list<WORD> held = {}) {
        // Example: Type('A', {VK_CONTROL, VK_SHIFT}) waits for three releases, the A and both
        // modifiers, so every key down and character before them has been handled when it returns.
        const int before = keyUps.count;
        ASSERT_TRUE(PressKey(key, held));
        ASSERT_TRUE(
            PumpUntil([&] { return keyUps.count >= before + 1 + static_cast<int>(held.size()); }));
    }

    UniqueWindow top = TopWindow("Quillon hooks");
    HWND entry = EntryIn(top.get());
    KeyUps keyUps{entry};
};

// Each case types a plain A into the entry, which shows a lowercase a when the character reaches
// the control.
TEST_F(Win32WindowLayerTest, OrderPassOnAndTheControlsOwnHandling) {
    struct Case {
        const char* what;
        int hooks;                // attached in order 0, 1, ...
        std::vector<int> detach;  // then detached in this order
        int keeper;               // the hook that keeps message `kept`; -1 for none
        std::uint32_t kept;
        std::vector<Seen> seen;
        std::string text;  // what the entry shows afterwards
    };
    const Seen kd0{0, msg::kKeyDown}, kd1{1, msg::kKeyDown}, kd2{2, msg::kKeyDown};
    const Seen ch0{0, msg::kChar}, ch1{1, msg::kChar}, ch2{2, msg::kChar};
    // clang-format off
    const Case cases[] = {
        {"the last attached sees first, both see what is passed on",
             2, {},     -1, 0,          {kd1, kd0, ch1, ch0}, "a"},
        {"a character kept by the later hook is never typed",
             2, {},      1, msg::kChar, {kd1, kd0, ch1},      ""},
        {"kept by the earlier hook",
             2, {},      0, msg::kChar, {kd1, kd0, ch1, ch0}, ""},
        {"detached out of order, the others stay chained",
             3, {1},    -1, 0,          {kd2, kd0, ch2, ch0}, "a"},
        {"detached in reverse order, the entry types alone",
             2, {1, 0}, -1, 0,          {},                   "a"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SetWindowTextW(entry, L"");
        // A fresh log and hook set for each case, with the entry emptied above, so no case sees
        // the last one's state.
        std::vector<Seen> log;
        std::vector<std::unique_ptr<LoggingHook>> hooks;
        for (int i = 0; i < c.hooks; ++i) {
            hooks.push_back(std::make_unique<LoggingHook>(i, &log));
            ASSERT_TRUE(hooks.back()->Attach(HandleOf(entry), 0, true));
        }
        // Detaching happens before keep is set and before typing, so the log shows only the hooks
        // still chained.
        for (const int i : c.detach) {
            hooks[static_cast<std::size_t>(i)]->Detach();
        }
        if (c.keeper >= 0) {
            hooks[static_cast<std::size_t>(c.keeper)]->keep = c.kept;
        }
        Type('A');
        // In the second case hook 1 keeps the character, so hook 0 never logs it; in the third
        // hook 1 logs and passes it on and hook 0 keeps it, so the entry stays empty.
        EXPECT_EQ(log, c.seen);
        EXPECT_EQ(TextOf(entry), c.text);
    }
}

TEST_F(Win32WindowLayerTest, DispatchedMessagesGoThroughTheChainOnly) {
    std::vector<Seen> log;
    LoggingHook first(0, &log);
    LoggingHook second(1, &log);
    // With no hook attached, Dispatch returns 0.
    EXPECT_EQ(WindowHook::Dispatch(HandleOf(top.get()), msg::kTimer, 4, 0), 0) << "no hooks";
    ASSERT_TRUE(first.Attach(HandleOf(top.get()), 0, true));
    ASSERT_TRUE(second.Attach(HandleOf(top.get()), 0, true));
    first.keep = msg::kTimer;
    // Hook 1, attached last, logs the timer and passes it on; hook 0 keeps it, and its 7 becomes
    // Dispatch's result.
    EXPECT_EQ(WindowHook::Dispatch(HandleOf(top.get()), msg::kTimer, 4, 0), 7);
    EXPECT_EQ(log, (std::vector<Seen>{{1, msg::kTimer}, {0, msg::kTimer}}));
}

TEST_F(Win32WindowLayerTest, EightSlotsAreWindowPropertiesAndOthersPropertiesStay) {
    const HWND window = top.get();
    ::SetPropW(window, L"someoneElsesProperty", reinterpret_cast<HANDLE>(7));
    ::SetPropW(window, L"xCallBackClassProp2", reinterpret_cast<HANDLE>(1));  // taken by others
    std::vector<Seen> log;
    std::vector<std::unique_ptr<LoggingHook>> hooks;
    for (int i = 0; i < 8; ++i) {
        hooks.push_back(std::make_unique<LoggingHook>(i, &log));
    }
    // Slot 2 is skipped because its property name is already set on the window above, so seven
    // hooks fill slots 0, 1 and 3 to 7.
    const int expectedSlots[] = {0, 1, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(hooks[i]->Attach(HandleOf(window), 0, true));
        EXPECT_EQ(hooks[i]->PROPNUM(), expectedSlots[i]);
        const std::wstring name =
            platform::win32::WideFromUtf8(WindowHook::SlotPropertyName(expectedSlots[i]));
        // Each slot's property holds the address of the hook that took it.
        EXPECT_EQ(::GetPropW(window, name.c_str()), reinterpret_cast<HANDLE>(hooks[i].get()));
    }
    // Seven hooks and the preset property use all eight slot names, so an eighth hook cannot
    // attach.
    EXPECT_FALSE(hooks[7]->Attach(HandleOf(window), 0, true)) << "every slot name is taken";

    // Hook 6, attached last, logs first and hook 0 last, each passing the message on.
    WindowHook::Dispatch(HandleOf(window), msg::kTimer, 4, 0);
    ASSERT_EQ(log.size(), 7u) << "the hooks in place all still see the message";
    EXPECT_EQ(log.front().hook, 6);
    EXPECT_EQ(log.back().hook, 0);

    // Every hook is detached here, the eighth one too.
    for (auto& hook : hooks) {
        hook->Detach();
    }
    std::set<std::string> left;
    // Only names with the slot prefix and the foreign name are kept, so other properties the
    // system puts on the window do not affect the check.
    for (const std::string& name : CurrentWindowLayer()->MarkerNames(HandleOf(window))) {
        if (name.starts_with("xCallBackClassProp") || name == "someoneElsesProperty") {
            left.insert(name);
        }
    }
    // Detaching removed only the hooks' own slot properties; the preset slot name and the foreign
    // property with its value 7 stay.
    EXPECT_EQ(left, (std::set<std::string>{"someoneElsesProperty", "xCallBackClassProp2"}));
    EXPECT_EQ(::GetPropW(window, L"someoneElsesProperty"), reinterpret_cast<HANDLE>(7));
}

TEST_F(Win32WindowLayerTest, AWindowDestroyedFirstLeavesItsHooksDetached) {
    // Declared before hook and hotKey, so the reset below destroys the window while both are still
    // attached.
    UniqueWindow other = TopWindow("Quillon closes");
    const WindowHandle handle = HandleOf(other.get());
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    platform::win32::Win32HotKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    ASSERT_TRUE(hook.Attach(handle, 5, false));
    hotKey.Init(handle);
    ASSERT_EQ(hotKey.WND, handle);

    other.reset();

    EXPECT_FALSE(hook.IsAttached());
    EXPECT_FALSE(hotKey.IsAttached());
    EXPECT_EQ(hotKey.WND, nullptr);
    // The handle is stale now: Dispatch returns 0 and the hook logs nothing.
    EXPECT_EQ(WindowHook::Dispatch(handle, msg::kTimer, 4, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(Win32WindowLayerTest, TheSessionsEndReachesTheHooksAsTheQueryAndThenTheEnd) {
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    ASSERT_TRUE(hook.Attach(HandleOf(top.get()), 0, true));
    // Set up after attaching, so the session-end messages sent below reach the hook as
    // msg::kQueryEndSession and msg::kEndSession.
    ForwardSessionEnd(HandleOf(top.get()));
    // TRUE lets the session end.
    EXPECT_EQ(::SendMessageW(top.get(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    ::SendMessageW(top.get(), WM_ENDSESSION, FALSE, 0);  // another program refused: goes on
    ::SendMessageW(top.get(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // The WM_ENDSESSION with FALSE leaves no entry, so the log holds only the query and the real
    // end.
    EXPECT_EQ(log, (std::vector<Seen>{{0, msg::kQueryEndSession}, {0, msg::kEndSession}}));
}

TEST_F(Win32WindowLayerTest, ModifiersAreThoseHeldForTheKey) {
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    ASSERT_TRUE(hook.Attach(HandleOf(entry), 0, true));
    // Control and Shift are down when A's key down arrives, and all are released before B is
    // typed.
    Type('A', {VK_CONTROL, VK_SHIFT});
    Type('B');
    EXPECT_EQ(hook.keyDownModifiers['A'], Modifier::Ctrl | Modifier::Shift);
    EXPECT_EQ(hook.keyDownModifiers['B'], Modifiers()) << "nothing held for B";
    // Type has waited for every release, so the layer's current modifiers are empty.
    EXPECT_EQ(CurrentWindowLayer()->KeyboardModifiers(), Modifiers()) << "all released";
}

TEST_F(Win32WindowLayerTest, TheRecorderNamesRealKeysAndSkipsSystemKeys) {
    // Starts with a value so the first case shows it being overwritten.
    std::string variable = "Win+Space";
    HotKeyEntry recorder;
    ASSERT_TRUE(recorder.Init(HandleOf(entry), &variable));
    // With the entry read-only, the control adds no characters of its own, so its text is only
    // what the recorder writes.
    EXPECT_NE(::GetWindowLongPtrW(entry, GWL_STYLE) & ES_READONLY, 0) << "only the recorder types";
    struct Case {
        WORD key;
        std::initializer_list<WORD> held;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {VK_F5, {VK_CONTROL, VK_SHIFT}, "Ctrl+Shift+F5", VK_F5},
        {'K', {VK_CONTROL, VK_MENU}, "Ctrl+Alt+K", 'K'},
        {VK_CONTROL, {}, "Ctrl+", 0},
    };
    // The third case presses Ctrl alone, which gives only the modifier, "Ctrl+", and code 0.
    for (const Case& c : cases) {
        Type(c.key, c.held);
        EXPECT_EQ(variable, c.text);
        EXPECT_EQ(TextOf(entry), c.text);
        EXPECT_EQ(recorder.VK_CODE, c.code) << c.text;
    }
    // Alt with K comes as system key messages, which the recorder skips, so the variable still
    // holds the last case's "Ctrl+".
    Type('K', {VK_MENU});
    EXPECT_EQ(variable, "Ctrl+") << "a key pressed with Alt alone is a system key";
}

class CountingTimers : public WindowTimers {
public:
    // A number's first tick creates its map entry at 0 before the increment.
    void TimerFired(std::int32_t number) override { ++fired[number]; }
    std::map<std::int32_t, int> fired;
};

TEST_F(Win32WindowLayerTest, TimersTickOnTheWindowsThreadAndAOneShotOnce) {
    CountingTimers timers;
    timers.Init(HandleOf(top.get()));
    ASSERT_EQ(timers.AddTimer(4, 10, false, false), 0);
    // Given number 0, AddTimer returns 5, one above 4, the highest number in use; this timer, with
    // both flags true, is the one-shot.
    ASSERT_EQ(timers.AddTimer(0, 10, true, true), 5) << "the highest number plus one";
    ASSERT_TRUE(PumpUntil([&] { return timers.fired[4] >= 3 && timers.fired[5] >= 1; }));
    const int afterOneShot = timers.fired[4];
    // Five more ticks of timer 4 give the one-shot time to tick again if it were going to.
    ASSERT_TRUE(PumpUntil([&] { return timers.fired[4] >= afterOneShot + 5; }));
    EXPECT_EQ(timers.fired[5], 1) << "a one-shot timer ticks once";
    EXPECT_NE(timers.Timer(5)->TIMERENDAT, 0);

    // Adding number 4 again restarts it with a 60000 ms interval.
    ASSERT_EQ(timers.AddTimer(4, 60000, false, false), 0) << "restarted, a minute apart";
    ASSERT_EQ(timers.AddTimer(6, 10, false, false), 0);
    const int beforeRestart = timers.fired[4];
    // Five ticks of timer 6 at 10 ms take far less than the restarted timer's minute, so timer 4
    // must not tick meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return timers.fired[6] >= 5; }));
    EXPECT_EQ(timers.fired[4], beforeRestart) << "the restarted timer waits for its new interval";
}

// SetWindowTimer gives the window msg::kTimer messages with the timer's number as wParam, which
// the hook counts per number.
TEST_F(Win32WindowLayerTest, ATimerWithoutProcedureTicksAsAMessageUntilKilled) {
    class TickHook : public WindowHook {
    public:
        LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
            if (m == msg::kTimer) {
                ++ticks[wp];
            }
            return PassOn(w, m, wp, lp);
        }
        std::map<WParam, int> ticks;
    } hook;
    const WindowHandle window = HandleOf(top.get());
    ASSERT_TRUE(hook.Attach(window, 0, true));
    ASSERT_NE(SetWindowTimer(window, 2, 10), 0);
    ASSERT_TRUE(PumpUntil([&] { return hook.ticks[2] >= 2; }));
    KillWindowTimer(window, 2);
    // Read after the kill; timer 3's five ticks then give a still-running timer 2 time to show up.
    const int killedAt = hook.ticks[2];
    ASSERT_NE(SetWindowTimer(window, 3, 10), 0);
    ASSERT_TRUE(PumpUntil([&] { return hook.ticks[3] >= 5; }));
    EXPECT_EQ(hook.ticks[2], killedAt);
    KillWindowTimer(window, 3);
}

}  // namespace
}  // namespace quillon::desktop
