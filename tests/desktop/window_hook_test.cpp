/*
 * Drives WindowHook on real Qt widgets and checks several rules. The last hook attached sees each
 * message first. PassOn hands the message down the chain and then to the widget, and a kept
 * message stops there. Dispatch returns the chain's answer. Each hook takes one of eight
 * per-widget slots, each named by a dynamic property. The tests also check how Qt key and mouse
 * events become key and button messages, and that CurrentModifiers reports the modifiers of the
 * message being handled. Each test owns its widgets and hooks, and most hooks log into a shared
 * vector so the order across hooks can be compared.
 */
#include "desktop/window_hook.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/virtual_keys.h"
#include "platform/window/qt_window_layer.h"
#include "support/qt_test_util.h"

namespace quillon::desktop {
namespace {

using platform::window::HandleOf;
using platform::window::WidgetOf;
using testing::PressKey;
using testing::ReleaseKey;
using testing::SendMouse;

// One log entry; defaulted equality lets whole logs be compared with EXPECT_EQ.
struct Seen {
    std::string hook;
    std::uint32_t message;
    WParam wParam;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Writes down what it sees; passes messages on unless told to keep them.
class LoggingHook : public WindowHook {
public:
    LoggingHook(std::string name, std::vector<Seen>* log) : name_(std::move(name)), log_(log) {}

    // Logs first, so a kept message still shows in the log. Then it either answers keptResult
    // without calling PassOn, or passes on and, for a character sent to a line edit, records the
    // text as it stands after PassOn returns.
    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override {
        log_->push_back({name_, message, wParam});
        if (message == keep) {
            return keptResult;
        }
        const LResult result = PassOn(window, message, wParam, lParam);
        if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(window));
            edit != nullptr && message == msg::kChar) {
            textAfterPassOn = edit->text().toStdString();
        }
        return result;
    }

    // Message number to keep; 0 keeps nothing in these tests.
    std::uint32_t keep = 0;
    LResult keptResult = 0;
    std::string textAfterPassOn;

private:
    std::string name_;
    std::vector<Seen>* log_;
};

// Two hooks on one edit: each message goes second then first, and the key down is logged before
// the character, so the log interleaves as shown.
TEST(WindowHook, LastAttachedSeesFirstAndBothSeeWhatIsPassedOn) {
    QLineEdit edit;
    std::vector<Seen> log;
    LoggingHook first("first", &log);
    LoggingHook second("second", &log);
    ASSERT_TRUE(first.Attach(HandleOf(&edit), 0, true));
    ASSERT_TRUE(second.Attach(HandleOf(&edit), 0, true));

    // One press gives a key down carrying the virtual key 'A' and a character carrying 'a'.
    PressKey(&edit, Qt::Key_A, Qt::NoModifier, "a");

    const std::vector<Seen> expected = {{"second", msg::kKeyDown, 'A'},
                                        {"first", msg::kKeyDown, 'A'},
                                        {"second", msg::kChar, 'a'},
                                        {"first", msg::kChar, 'a'}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(edit.text(), "a");
    // The widget has handled the character by the time PassOn returns.
    EXPECT_EQ(first.textAfterPassOn, "a");
    EXPECT_EQ(second.textAfterPassOn, "a");
}

// The second hook, attached last, sees the key down first and keeps it. The first hook never sees
// it, no character follows, and the edit stays empty.
TEST(WindowHook, AMessageKeptByAHookNeverReachesTheWidget) {
    QLineEdit edit;
    std::vector<Seen> log;
    LoggingHook first("first", &log);
    LoggingHook second("second", &log);
    first.Attach(HandleOf(&edit), 0, true);
    second.Attach(HandleOf(&edit), 0, true);
    second.keep = msg::kKeyDown;

    PressKey(&edit, Qt::Key_A, Qt::NoModifier, "a");

    EXPECT_EQ(log, (std::vector<Seen>{{"second", msg::kKeyDown, 'A'}}));
    EXPECT_EQ(edit.text(), "");
}

// Dispatch sends a message straight into a window's hook chain and returns what the chain answers.
TEST(WindowHook, DispatchReturnsWhatTheChainAnswers) {
    QWidget window;
    std::vector<Seen> log;
    // With no hooks attached the answer is 0.
    EXPECT_EQ(WindowHook::Dispatch(HandleOf(&window), msg::kHotKey, 101, 0), 0) << "no hooks";

    LoggingHook first("first", &log);
    LoggingHook second("second", &log);
    first.Attach(HandleOf(&window), 0, true);
    second.Attach(HandleOf(&window), 0, true);
    first.keep = msg::kEndSession;
    first.keptResult = 1;

    // The first hook is reached through the second's PassOn and keeps the end-session message, so
    // the 1 it answers comes back through the second hook to Dispatch.
    EXPECT_EQ(WindowHook::Dispatch(HandleOf(&window), msg::kEndSession, 1, 0), 1);
    EXPECT_EQ(WindowHook::Dispatch(HandleOf(&window), msg::kHotKey, 101, MakeHotKeyLParam(8, 32)),
              0);
    // Two hooks times two dispatched messages gives four entries; entry 2 is the second hook's
    // view of the hot key message, with wParam 101 unchanged.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], (Seen{"second", msg::kHotKey, 101}));
}

// Worked example: modifiers 2|4 = 6 go in the low 16 bits and key 0x74 in the next 16, so the
// lParam is 0x740006.
TEST(WindowHook, HotKeyLParamCarriesModifiersLowAndKeyHigh) {
    const LParam lParam = MakeHotKeyLParam(2 | 4, 0x74);
    EXPECT_EQ(lParam & 0xFFFF, 6);
    EXPECT_EQ((lParam >> 16) & 0xFFFF, 0x74);
}

// Slots are numbered 0 to 7 in order of attaching. Each one is marked by a dynamic property on the
// widget, and a ninth Attach fails because every name is in use.
TEST(WindowHook, EightSlotsByPropertyNameAndTheNinthIsRefused) {
    QWidget window;
    // An unrelated property, checked at the end to show that attaching and dispatching leave it
    // alone.
    window.setProperty("someoneElsesProperty", 7);
    std::vector<Seen> log;
    std::vector<std::unique_ptr<LoggingHook>> hooks;
    for (int i = 0; i < 9; ++i) {
        hooks.push_back(std::make_unique<LoggingHook>(std::to_string(i), &log));
    }
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(hooks[static_cast<std::size_t>(i)]->Attach(HandleOf(&window), 0, true)) << i;
        EXPECT_EQ(hooks[static_cast<std::size_t>(i)]->PROPNUM(), i);
    }
    // Slot 0's property name has no number; slot 7's ends in 7.
    EXPECT_TRUE(window.property("xCallBackClassProp").isValid());
    EXPECT_TRUE(window.property("xCallBackClassProp7").isValid());

    // The refused hook stays unattached and does not disturb the eight already in place.
    EXPECT_FALSE(hooks[8]->Attach(HandleOf(&window), 0, true));
    EXPECT_FALSE(hooks[8]->IsAttached());

    // Last attached first: hook "7" logs first and hook "0" last.
    WindowHook::Dispatch(HandleOf(&window), msg::kTimer, 4, 0);
    ASSERT_EQ(log.size(), 8u) << "the eight in place all still see the message";
    EXPECT_EQ(log.front().hook, "7");
    EXPECT_EQ(log.back().hook, "0");
    EXPECT_EQ(window.property("someoneElsesProperty").toInt(), 7);
}

// A slot whose property name was set by someone else counts as taken, so the hook moves on to slot
// 1.
TEST(WindowHook, ASlotNameSetByOthersCountsAsTaken) {
    QWidget window;
    window.setProperty("xCallBackClassProp", 1);
    std::vector<Seen> log;
    LoggingHook hook("hook", &log);
    ASSERT_TRUE(hook.Attach(HandleOf(&window), 0, true));
    EXPECT_EQ(hook.PROPNUM(), 1);
    hook.Detach();
    // Detaching removes only the hook's own slot property; the foreign value 1 is still there.
    EXPECT_EQ(window.property("xCallBackClassProp").toInt(), 1);
}

// Detaching the last-attached hook first and then the other takes the widget back to its state
// before hooking.
TEST(WindowHook, DetachingInReverseOrderRestoresTheWidget) {
    QLineEdit edit;
    std::vector<Seen> log;
    LoggingHook first("first", &log);
    LoggingHook second("second", &log);
    first.Attach(HandleOf(&edit), 0, true);
    second.Attach(HandleOf(&edit), 0, true);
    // The keep setting has no effect once detached, which the typed 'b' below shows.
    first.keep = msg::kChar;  // would swallow typing while attached

    second.Detach();
    first.Detach();

    // No dynamic properties left means both slot properties were removed.
    EXPECT_TRUE(edit.dynamicPropertyNames().isEmpty());
    PressKey(&edit, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(edit.text(), "b");
    // Neither detached hook saw the key press.
    EXPECT_TRUE(log.empty());
    // A slot freed by detaching is taken again from 0.
    EXPECT_TRUE(first.Attach(HandleOf(&edit), 0, true));
    EXPECT_EQ(first.PROPNUM(), 0);
}

// Taking the middle hook out of three must relink the chain, so the message goes from "last"
// straight to "first".
TEST(WindowHook, DetachingOutOfOrderKeepsTheOthersChained) {
    QWidget window;
    std::vector<Seen> log;
    LoggingHook first("first", &log);
    LoggingHook middle("middle", &log);
    LoggingHook last("last", &log);
    first.Attach(HandleOf(&window), 0, true);
    middle.Attach(HandleOf(&window), 0, true);
    last.Attach(HandleOf(&window), 0, true);

    middle.Detach();
    WindowHook::Dispatch(HandleOf(&window), msg::kTimer, 4, 0);

    EXPECT_EQ(log, (std::vector<Seen>{{"last", msg::kTimer, 4}, {"first", msg::kTimer, 4}}));
}

// The hook outlives the widget; destroying the widget must leave the hook detached so it holds no
// stale handle.
TEST(WindowHook, AWidgetDestroyedFirstLeavesItsHooksDetached) {
    std::vector<Seen> log;
    LoggingHook hook("hook", &log);
    {
        QWidget window;
        hook.Attach(HandleOf(&window), 5, false);
        // CONTROLFEQ reports the second argument given to Attach.
        EXPECT_EQ(hook.CONTROLFEQ(), 5);
    }
    EXPECT_FALSE(hook.IsAttached());
    // Detach on an already detached hook is expected to do nothing.
    hook.Detach();  // harmless
}

// What the hooks see of Qt's input events.
TEST(WindowHook, QtKeyEventsBecomeKeyMessages) {
    // Each case feeds one QKeyEvent to a fresh line edit with one hook and lists the messages that
    // hook must see, in order.
    struct Case {
        const char* what;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        std::vector<std::pair<std::uint32_t, WParam>> messages;
    };
    // Worked rules from the table. The key down carries a virtual key: '!' with Shift gives the
    // digit key '1', keypad '+' gives kAdd, and an unknown key gives 0. A character message
    // follows only when text is typed, so Delete and Tab give none. Alt with a key, Alt alone and
    // F10 give a system key down with no character, but Ctrl+Alt gives a plain key down. An
    // auto-repeated press still counts, while an auto-repeated release gives nothing.
    const Case cases[] = {
        {"plain letter",
         QEvent::KeyPress,
         Qt::Key_A,
         Qt::NoModifier,
         "a",
         false,
         {{msg::kKeyDown, 'A'}, {msg::kChar, 'a'}}},
        {"shifted digit",
         QEvent::KeyPress,
         Qt::Key_Exclam,
         Qt::ShiftModifier,
         "!",
         false,
         {{msg::kKeyDown, '1'}, {msg::kChar, '!'}}},
        {"Backspace",
         QEvent::KeyPress,
         Qt::Key_Backspace,
         Qt::NoModifier,
         "\b",
         false,
         {{msg::kKeyDown, vk::kBack}, {msg::kChar, 8}}},
        {"Delete types nothing",
         QEvent::KeyPress,
         Qt::Key_Delete,
         Qt::NoModifier,
         "\x7f",
         false,
         {{msg::kKeyDown, vk::kDelete}}},
        {"Tab moves the focus",
         QEvent::KeyPress,
         Qt::Key_Tab,
         Qt::NoModifier,
         "\t",
         false,
         {{msg::kKeyDown, vk::kTab}}},
        {"Alt+K is a system key",
         QEvent::KeyPress,
         Qt::Key_K,
         Qt::AltModifier,
         "k",
         false,
         {{msg::kSysKeyDown, 'K'}}},
        {"Alt alone is a system key",
         QEvent::KeyPress,
         Qt::Key_Alt,
         Qt::NoModifier,
         "",
         false,
         {{msg::kSysKeyDown, vk::kMenu}}},
        {"F10 is a system key",
         QEvent::KeyPress,
         Qt::Key_F10,
         Qt::NoModifier,
         "",
         false,
         {{msg::kSysKeyDown, vk::kF10}}},
        {"Ctrl+Alt+K is not",
         QEvent::KeyPress,
         Qt::Key_K,
         Qt::ControlModifier | Qt::AltModifier,
         "",
         false,
         {{msg::kKeyDown, 'K'}}},
        {"keypad plus",
         QEvent::KeyPress,
         Qt::Key_Plus,
         Qt::KeypadModifier,
         "+",
         false,
         {{msg::kKeyDown, vk::kAdd}, {msg::kChar, '+'}}},
        {"auto-repeated press",
         QEvent::KeyPress,
         Qt::Key_Down,
         Qt::NoModifier,
         "",
         true,
         {{msg::kKeyDown, vk::kDown}}},
        {"release",
         QEvent::KeyRelease,
         Qt::Key_Down,
         Qt::NoModifier,
         "",
         false,
         {{msg::kKeyUp, vk::kDown}}},
        {"auto-repeat release is no release",
         QEvent::KeyRelease,
         Qt::Key_Down,
         Qt::NoModifier,
         "",
         true,
         {}},
        {"unknown key",
         QEvent::KeyPress,
         Qt::Key_VolumeUp,
         Qt::NoModifier,
         "",
         false,
         {{msg::kKeyDown, 0}}},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        std::vector<Seen> log;
        LoggingHook hook("hook", &log);
        hook.Attach(HandleOf(&edit), 0, true);
        QKeyEvent event(c.type, c.key, c.modifiers, c.text, c.autoRepeat);
        // sendEvent delivers synchronously, so the log is complete when it returns.
        QCoreApplication::sendEvent(&edit, &event);
        std::vector<std::pair<std::uint32_t, WParam>> seen;
        // Drops the hook name, since only one hook is attached.
        for (const Seen& s : log) {
            seen.emplace_back(s.message, s.wParam);
        }
        EXPECT_EQ(seen, c.messages) << c.what;
    }
}

// The hooks are attached to the list view, but Qt delivers mouse events to its viewport child;
// each button event there must reach the list's hook as exactly one message.
TEST(WindowHook, MouseButtonsOnAListViewportReachTheListsHooks) {
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        std::uint32_t message;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, msg::kLButtonDown},
        {QEvent::MouseButtonRelease, Qt::LeftButton, msg::kLButtonUp},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, msg::kLButtonDblClk},
        {QEvent::MouseButtonPress, Qt::RightButton, msg::kRButtonDown},
        {QEvent::MouseButtonRelease, Qt::RightButton, msg::kRButtonUp},
    };
    for (const Case& c : cases) {
        QTreeView list;
        // Gives the viewport a size so the mouse events have somewhere to land.
        list.resize(100, 100);
        std::vector<Seen> log;
        LoggingHook hook("hook", &log);
        hook.Attach(HandleOf(&list), 20, false);
        SendMouse(list.viewport(), c.type, c.button);
        ASSERT_EQ(log.size(), 1u) << c.message;
        EXPECT_EQ(log[0].message, c.message);
    }
}

// CurrentModifiers, called inside a hook, reports the modifiers of the message being handled.
TEST(WindowHook, ModifiersOfTheMessageBeingHandled) {
    QLineEdit edit;
    std::vector<Modifiers> seen;
    class ModifierHook : public WindowHook {
    public:
        explicit ModifierHook(std::vector<Modifiers>* out) : out_(out) {}
        LResult TakeMessage(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) override {
            if (m == msg::kKeyDown || m == msg::kKeyUp) {
                out_->push_back(CurrentModifiers());
            }
            return PassOn(w, m, wp, lp);
        }

    private:
        std::vector<Modifiers>* out_;
    } hook(&seen);
    hook.Attach(HandleOf(&edit), 0, true);

    // Qt sends the Control press with no modifiers, yet Ctrl is reported, so the key being pressed
    // counts as held.
    PressKey(&edit, Qt::Key_Control);  // held in its own press
    PressKey(&edit, Qt::Key_Shift, Qt::ControlModifier);
    // Qt still lists Shift on its own release, but only Ctrl is reported, so a released key no
    // longer counts.
    ReleaseKey(&edit, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);  // released

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Modifier::Ctrl);
    EXPECT_EQ(seen[1], Modifier::Ctrl | Modifier::Shift);
    EXPECT_EQ(seen[2], Modifier::Ctrl);
}

}  // namespace
}  // namespace quillon::desktop
