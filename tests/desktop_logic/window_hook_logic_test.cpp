// The hook chain's own rules, on an in-memory window layer: order, PassOn, the window's own
// handling at the bottom, slots and their markers, Dispatch.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/global_hot_key.h"
#include "desktop/hot_key_entry.h"
#include "desktop/session_end_messages.h"
#include "desktop/window_hook.h"
#include "platform/core/virtual_keys.h"
#include "support/fake_hot_key_grabber.h"
#include "support/fake_window_layer.h"

namespace quillon::desktop {
namespace {

using quillon::testing::FakeWindowLayer;

// One log entry: which hook saw which message.
struct Seen {
    int hook;
    std::uint32_t message;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Writes down what it sees; passes messages on unless told to keep one.
class LoggingHook : public WindowHook {
public:
    LoggingHook(int name, std::vector<Seen>* log) : name_(name), log_(log) {}
    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override {
        // The modifiers are recorded for every message, kept or not, for the modifiers test.
        log_->push_back({name_, message});
        modifiers.push_back(CurrentModifiers());
        // A kept message answers 7, so Dispatch results show which hook kept it.
        if (message == keep) {
            return 7;
        }
        return PassOn(window, message, wParam, lParam);
    }
    std::uint32_t keep = 0;
    std::vector<Modifiers> modifiers;

private:
    int name_;
    std::vector<Seen>* log_;
};

// One input event made of a key down then a character, as typing 'a' gives.
constexpr WindowMessage kKeyDownA{msg::kKeyDown, 'A', 0};
constexpr WindowMessage kCharA{msg::kChar, 'a', 0};

TEST(HookChain, OrderPassOnAndTheWindowsOwnHandling) {
    struct Case {
        const char* what;
        // The table fields, worked: with two hooks and nothing kept, the log is kd1, kd0, ch1, ch0
        // and the window handles the event once. ownHandlings counts the window's own handling of
        // the whole input event. It is 0 whenever any hook keeps either message of it, and 0 for
        // Dispatch.
        int hooks;                // attached in order 0, 1, ...
        std::vector<int> detach;  // then detached in this order
        int keeper;               // the hook that keeps message `kept`; -1 for none
        std::uint32_t kept;
        bool dispatch;  // the message comes from Dispatch, not from input
        std::vector<Seen> seen;
        int ownHandlings;  // of the input event by the window itself
        LResult result;    // of Dispatch
    };
    const Seen kd0{0, msg::kKeyDown}, kd1{1, msg::kKeyDown}, kd2{2, msg::kKeyDown};
    const Seen ch0{0, msg::kChar}, ch1{1, msg::kChar}, ch2{2, msg::kChar};
    const Seen t0{0, msg::kTimer}, t1{1, msg::kTimer};
    // clang-format off
    const Case cases[] = {
        {"the last attached sees first, both see what is passed on",
             2, {},     -1, 0,             false, {kd1, kd0, ch1, ch0}, 1, 0},
        {"a kept key down takes the whole event",
             2, {},      1, msg::kKeyDown, false, {kd1},                0, 0},
        {"kept by the earlier hook",
             2, {},      0, msg::kChar,    false, {kd1, kd0, ch1, ch0}, 0, 0},
        {"detached out of order, the others stay chained",
             3, {1},    -1, 0,             false, {kd2, kd0, ch2, ch0}, 1, 0},
        {"detached in reverse order, the window handles alone",
             2, {1, 0}, -1, 0,             false, {},                   1, 0},
        {"a dispatched message never reaches the window's own handling",
             2, {},     -1, 0,             true,  {t1, t0},             0, 0},
        {"Dispatch returns what the chain answers",
             2, {},      0, msg::kTimer,   true,  {t1, t0},             0, 7},
        {"Dispatch without hooks",
             1, {0},    -1, 0,             true,  {},                   0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowLayer layer;
        const WindowHandle window = layer.NewWindow();
        std::vector<Seen> log;
        std::vector<std::unique_ptr<LoggingHook>> hooks;
        for (int i = 0; i < c.hooks; ++i) {
            hooks.push_back(std::make_unique<LoggingHook>(i, &log));
            ASSERT_TRUE(hooks.back()->Attach(window, 0, true));
        }
        for (const int i : c.detach) {
            hooks[static_cast<std::size_t>(i)]->Detach();
        }
        if (c.keeper >= 0) {
            hooks[static_cast<std::size_t>(c.keeper)]->keep = c.kept;
        }
        if (c.dispatch) {
            // Dispatch sends a timer message with wParam 4 into the chain, bypassing the window's
            // own handling.
            EXPECT_EQ(WindowHook::Dispatch(window, msg::kTimer, 4, 0), c.result);
        } else {
            layer.Input(window, {kKeyDownA, kCharA});
        }
        EXPECT_EQ(log, c.seen);
        EXPECT_EQ(layer.Find(window)->ownHandlings, c.ownHandlings);
    }
}

// A Dispatch made from inside a hook during input must not run the input's own handling. The
// character is then kept, so the count stays 0.
TEST(HookChain, AMessageDispatchedDuringInputLeavesTheInputsOwnHandlingAlone) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    // Sends itself a message while it handles the character, then keeps the character.
    class DispatchingHook : public WindowHook {
    public:
        LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
            if (m == msg::kChar) {
                Dispatch(w, msg::kTimer, 1, 0);
                return 0;
            }
            return PassOn(w, m, wp, lp);
        }
    } hook;
    ASSERT_TRUE(hook.Attach(window, 0, true));
    layer.Input(window, {kKeyDownA, kCharA});
    EXPECT_EQ(layer.Find(window)->ownHandlings, 0);
}

// The marker for a slot holds the hook's address. Slot 2's name was taken by others, so seven
// hooks get 0, 1 and 3 to 7 and the eighth is refused.
TEST(HookChain, EightSlotsByMarkerNameAndANinthIsRefused) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    layer.SetMarker(window, "someoneElsesMarker", 1);
    layer.SetMarker(window, "xCallBackClassProp2", 1);  // a slot name set by others is taken
    std::vector<Seen> log;
    std::vector<std::unique_ptr<LoggingHook>> hooks;
    for (int i = 0; i < 8; ++i) {
        hooks.push_back(std::make_unique<LoggingHook>(i, &log));
    }
    const int expectedSlots[] = {0, 1, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(hooks[i]->Attach(window, 0, true));
        EXPECT_EQ(hooks[i]->PROPNUM(), expectedSlots[i]);
        EXPECT_EQ(layer.Find(window)->markers.at(WindowHook::SlotPropertyName(expectedSlots[i])),
                  reinterpret_cast<std::uintptr_t>(hooks[i].get()));
    }
    EXPECT_FALSE(hooks[7]->Attach(window, 0, true)) << "every slot name is taken";
    EXPECT_FALSE(hooks[7]->IsAttached());

    WindowHook::Dispatch(window, msg::kTimer, 4, 0);
    ASSERT_EQ(log.size(), 7u) << "the hooks in place all still see the message";
    // Hook 6 was attached last and sees the message first.
    EXPECT_EQ(log.front().hook, 6);
    EXPECT_EQ(log.back().hook, 0);

    hooks[1]->Detach();
    EXPECT_EQ(layer.Find(window)->markers.count("xCallBackClassProp1"), 0u);
    // Detaching hook 1 removed its marker, so the refused hook now gets slot 1 and records 3 as
    // CONTROLFEQ.
    ASSERT_TRUE(hooks[7]->Attach(window, 3, false));
    EXPECT_EQ(hooks[7]->PROPNUM(), 1) << "a freed slot is taken again";
    EXPECT_EQ(hooks[7]->CONTROLFEQ(), 3);
    for (auto& hook : hooks) {
        hook->Detach();
    }
    // The two markers set before the test, including the one using slot 2's name, survive all
    // detaching.
    EXPECT_EQ(layer.Find(window)->markers.size(), 2u) << "the markers of others stay";
}

// Destroying the window detaches both the hook and the GlobalHotKey and clears its WND. A later
// Dispatch to the old handle answers 0 and reaches nobody.
TEST(HookChain, AWindowDestroyedFirstLeavesItsHooksDetached) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    quillon::testing::FakeHotKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    ASSERT_TRUE(hook.Attach(window, 5, false));
    hotKey.Init(window);
    ASSERT_EQ(hotKey.WND, window);

    layer.Destroy(window);

    EXPECT_FALSE(hook.IsAttached());
    EXPECT_FALSE(hotKey.IsAttached());
    EXPECT_EQ(hotKey.WND, nullptr);
    EXPECT_EQ(WindowHook::Dispatch(window, msg::kTimer, 4, 0), 0);
    EXPECT_TRUE(log.empty());
    hook.Detach();  // harmless
}

// During input the modifiers come from the input event (Ctrl+Shift) even though the keyboard
// reports Alt; for a dispatched message the keyboard's Alt is used.
TEST(HookChain, ModifiersAreThoseOfTheInputEventOrElseOfTheKeyboard) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    hook.Attach(window, 0, true);
    layer.keyboard = Modifier::Alt;

    layer.Input(window, {kKeyDownA}, Modifier::Ctrl | Modifier::Shift);
    WindowHook::Dispatch(window, msg::kHotKey, 101, 0);

    const std::vector<Modifiers> expected = {Modifier::Ctrl | Modifier::Shift, Modifier::Alt};
    EXPECT_EQ(hook.modifiers, expected);
}

TEST(HookChain, HotKeyLParamCarriesModifiersLowAndKeyHigh) {
    const LParam lParam = MakeHotKeyLParam(2 | 4, 0x74);
    EXPECT_EQ(lParam & 0xFFFF, 6);
    EXPECT_EQ((lParam >> 16) & 0xFFFF, 0x74);
}

// ForwardSessionEnd turns the window's query-end and end notifications into the two messages, in
// that order.
TEST(HookChain, SessionEndReachesTheHooksAsTheQueryAndThenTheEnd) {
    FakeWindowLayer layer;
    const WindowHandle window = layer.NewWindow();
    std::vector<Seen> log;
    LoggingHook hook(0, &log);
    hook.Attach(window, 0, true);
    ForwardSessionEnd(window);
    layer.Find(window)->queryEnd();
    layer.Find(window)->end();
    EXPECT_EQ(log, (std::vector<Seen>{{0, msg::kQueryEndSession}, {0, msg::kEndSession}}));
}

// The recorder writes each key down as text, with modifiers always in the order Ctrl, Shift, Win,
// Alt. A modifier key pressed alone gives just its prefix and code 0; kF1 + 4 is written as F5.
TEST(HotKeyEntryRules, TheRecordedTextFollowsTheModifiersOfTheKeyDown) {
    struct Case {
        int key;
        Modifiers held;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {vk::kF1 + 4, Modifier::Ctrl | Modifier::Shift, "Ctrl+Shift+F5", vk::kF1 + 4},
        {'X', Modifier::Alt | Modifier::Win | Modifier::Shift | Modifier::Ctrl,
         "Ctrl+Shift+Win+Alt+X", 'X'},
        {vk::kControl, Modifier::Ctrl, "Ctrl+", 0},
        {vk::kLWin, Modifier::Win, "Win+", 0},
    };
    FakeWindowLayer layer;
    const WindowHandle entry = layer.NewWindow();
    std::string variable = "Win+Space";
    HotKeyEntry recorder;
    // Init makes the entry read-only, so typing cannot edit the recorded text directly.
    ASSERT_TRUE(recorder.Init(entry, &variable));
    EXPECT_TRUE(layer.Find(entry)->readOnly);
    for (const Case& c : cases) {
        layer.Input(entry, {{msg::kKeyDown, static_cast<WParam>(c.key), 0}}, c.held);
        EXPECT_EQ(variable, c.text);
        EXPECT_EQ(layer.Find(entry)->text, c.text);
        EXPECT_EQ(recorder.VK_CODE, c.code) << c.text;
    }
    layer.Input(entry, {{msg::kSysKeyDown, 'K', 0}}, Modifier::Alt);
    EXPECT_EQ(variable, "Win+") << "a system key down is not recorded";
    // Four key downs plus the system key down make five, so each one reaches the entry's own
    // handling even though only key downs are recorded.
    EXPECT_EQ(layer.Find(entry)->ownHandlings, 5) << "every key down is passed on";
}

}  // namespace
}  // namespace quillon::desktop
