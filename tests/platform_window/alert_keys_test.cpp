/*
 * Checks how key presses and double clicks become numeric key codes and back, and how AlertKeys,
 * installed on a window, takes registered codes from a single control or from the whole window and
 * emits AlertKey with the control and the code. KeyCodeOf turns a Qt key or mouse event into a
 * code, and KeySequenceOf turns a code back into a shortcut. The AlertKeys tests press real keys
 * on a shown window holding a list and an entry and compare the emitted pairs in order.
 */
#include "platform/window/alert_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "platform/window/key_codes.h"
#include "support/qt_test_util.h"

namespace quillon::platform::window {
namespace {

using testing::PressKey;
using testing::SendMouse;

TEST(KeyCodes, KeysAndDoubleClicksAsTheWindowCodesThem) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // The pairs show the modifier offsets: Ctrl adds 512 (Return 13 gives 525), Alt adds 1024 (A
    // gives 1089, X gives 1112), both add 1536 (R gives 1618); keypad Enter equals Return, Shift
    // beside Alt+A still gives 1089, and a key with no code gives 0.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Return, Qt::ControlModifier, 525},
        {Qt::Key_X, Qt::AltModifier, 1112},
        {Qt::Key_A, Qt::AltModifier, 1089},
        {Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, 1618},
        {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Right, Qt::ControlModifier, 0x227},
        {Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, 1089},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // The streamed code names the failing case.
        EXPECT_EQ(KeyCodeOf(event), c.code) << c.code;
    }
    const QPointF at(1, 1);
    const QMouseEvent left2(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    const QMouseEvent ctrlLeft2(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                                Qt::ControlModifier);
    const QMouseEvent right2(QEvent::MouseButtonDblClick, at, at, Qt::RightButton, Qt::RightButton,
                             Qt::NoModifier);
    const QMouseEvent click(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // Only left double clicks have a code, 5, or 517 with Ctrl; a right double click or a single
    // press gives 0.
    EXPECT_EQ(KeyCodeOf(left2), 5);
    EXPECT_EQ(KeyCodeOf(ctrlLeft2), 517);
    EXPECT_EQ(KeyCodeOf(right2), 0);
    EXPECT_EQ(KeyCodeOf(click), 0);

    EXPECT_EQ(KeySequenceOf(1089), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(KeySequenceOf(1618), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    EXPECT_EQ(KeySequenceOf(107), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    // A mouse code has no key sequence, so the optional is empty.
    EXPECT_FALSE(KeySequenceOf(5).has_value());
}

class AlertKeysTest : public ::testing::Test {
protected:
    // Puts a list above an entry, installs AlertKeys on the window and records every AlertKey it
    // emits; the window is shown and made active before any key is pressed.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        list = new QTreeView;
        edit = new QLineEdit;
        layout->addWidget(list);
        layout->addWidget(edit);
        alerts = new AlertKeys(&window);
        QObject::connect(alerts, &AlertKeys::AlertKey, [this](QWidget* control, int code) {
            raised.push_back({control, code});
        });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    QTreeView* list = nullptr;
    QLineEdit* edit = nullptr;
    AlertKeys* alerts = nullptr;
    std::vector<std::pair<QWidget*, int>> raised;
};

TEST_F(AlertKeysTest, AControlsKeysAreTakenFromIt) {
    // The list takes Enter, Ctrl+Enter and plain and Ctrl left double clicks; the entry takes
    // Enter, which no press here sends it.
    alerts->Alert(list, key::kEnter);
    alerts->Alert(list, key::kCtrlEnter);
    alerts->Alert(list, key::kMouseLeft2);
    alerts->Alert(list, key::kCtrlMouseLeft2);
    alerts->Alert(edit, key::kEnter);

    PressKey(list, Qt::Key_Return);
    PressKey(list, Qt::Key_Return, Qt::ControlModifier);
    PressKey(list, Qt::Key_Down);  // not registered: the list has it
    SendMouse(list->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton);
    SendMouse(list->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::ControlModifier);

    // Each registered press arrives once, in order, with the list as its control.
    const std::vector<std::pair<QWidget*, int>> expected = {
        {list, 13}, {list, 525}, {list, 5}, {list, 517}};
    EXPECT_EQ(raised, expected);

    // After Unalert the same Return raises nothing, so the count stays at four.
    alerts->Unalert(list, key::kEnter);
    PressKey(list, Qt::Key_Return);
    EXPECT_EQ(raised.size(), expected.size());
}

TEST_F(AlertKeysTest, WindowKeysCountAnywhereAndF1RaisesF12) {
    // Registered on the window itself, so they are raised whichever control has focus.
    alerts->Alert(&window, key::Alt('A'));
    alerts->Alert(&window, key::kF12);
    // MapKey makes F1 raise F12's code, 123, so F1 and F12 give the same pair.
    alerts->MapKey(key::kF1, key::kF12);
    edit->setFocus();

    PressKey(edit, Qt::Key_A, Qt::AltModifier, "a");
    PressKey(list, Qt::Key_F1);
    PressKey(list, Qt::Key_F12);

    const std::vector<std::pair<QWidget*, int>> expected = {
        {&window, 1089}, {&window, 123}, {&window, 123}};
    EXPECT_EQ(raised, expected);
}

// The list's own Enter wins over the window's, while the entry has none and its Enter goes to the
// window.
TEST_F(AlertKeysTest, AControlsKeyWinsOverTheWindows) {
    alerts->Alert(&window, key::kEnter);
    alerts->Alert(list, key::kEnter);
    PressKey(list, Qt::Key_Return);
    PressKey(edit, Qt::Key_Return);
    const std::vector<std::pair<QWidget*, int>> expected = {{list, 13}, {&window, 13}};
    EXPECT_EQ(raised, expected);
}

}  // namespace
}  // namespace quillon::platform::window
