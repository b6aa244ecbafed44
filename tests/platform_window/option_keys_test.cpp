// An option group as the keyboard meets it: Tab and Shift+Tab reach the chosen radio, the
// arrows choose, round the group, as a click does.
#include "platform/window/option_keys.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/control_events.h"
#include "platform/window/form.h"

namespace quillon::platform::window {
namespace {

class OptionKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        using K = ControlKind;
        // The group is bound to value_, which starts at 2, so the second radio is chosen from the
        // start; the radio values 1 to 3 are what a choice writes back into value_. The entries
        // before and after give Tab somewhere to come from and go to.
        form_ =
            new Form(window_,
                     {
                         {.label = "?BEFORE", .kind = K::Entry, .x = 0, .y = 0, .w = 40, .h = 12},
                         {.label = "?OPT",
                          .kind = K::Option,
                          .x = 0,
                          .y = 14,
                          .w = 120,
                          .h = 10,
                          .bound = &value_},
                         {.label = "?OPT:RADIO1",
                          .kind = K::Radio,
                          .text = "One",
                          .x = 0,
                          .y = 14,
                          .w = 40,
                          .h = 10,
                          .value = 1},
                         {.label = "?OPT:RADIO2",
                          .kind = K::Radio,
                          .text = "Two",
                          .x = 40,
                          .y = 14,
                          .w = 40,
                          .h = 10,
                          .value = 2},
                         {.label = "?OPT:RADIO3",
                          .kind = K::Radio,
                          .text = "Three",
                          .x = 80,
                          .y = 14,
                          .w = 40,
                          .h = 10,
                          .value = 3},
                         {.label = "?AFTER", .kind = K::Entry, .x = 0, .y = 26, .w = 40, .h = 12},
                     },
                     QSize(120, 40));
        form_->Display();
        // Records the object name of every control the window's hub reports; with &window_ as
        // context, the connection ends with the window.
        QObject::connect(ControlEvents::For(&window_), &ControlEvents::Happened, &window_,
                         [this](QWidget* control, ControlEvent) {
                             accepted_.push_back(control->objectName().toStdString());
                         });
        window_.show();
        // Key clicks go to the focus widget, which needs an active window, so the test waits until
        // the window is active.
        QApplication::setActiveWindow(&window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    std::string Focused() const {
        QWidget* focus = QApplication::focusWidget();
        // An empty name stands for no focus at all.
        return focus != nullptr ? focus->objectName().toStdString() : std::string();
    }

    QWidget window_;
    // Holds the group's chosen value, read and written through the form's binding.
    std::uint8_t value_ = 2;
    Form* form_ = nullptr;
    std::vector<std::string> accepted_;
};

TEST_F(OptionKeysTest, TabAndShiftTabReachTheChosenRadioAndLeaveTheGroupAtOnce) {
    struct Case {
        const char* from;
        Qt::Key key;
        const char* focused;
    };
    const std::vector<Case> cases = {
        {"?BEFORE", Qt::Key_Tab, "?OPT:RADIO2"},
        {"?OPT:RADIO2", Qt::Key_Tab, "?AFTER"},
        {"?AFTER", Qt::Key_Backtab, "?OPT:RADIO2"},
        {"?OPT:RADIO2", Qt::Key_Backtab, "?BEFORE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        // Focus is placed directly on the starting control before each key, so the cases do not
        // depend on each other.
        form_->Find(c.from)->setFocus();
        QTest::keyClick(form_->Find(c.from), c.key,
                        c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Focused(), c.focused);
    }
}

TEST_F(OptionKeysTest, TheArrowsChooseRoundTheGroupAsAClickDoes) {
    struct Case {
        Qt::Key key;
        std::uint8_t value;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Right, 3}, {Qt::Key_Down, 1}, {Qt::Key_Left, 3}, {Qt::Key_Up, 2}};
    form_->Find("?OPT:RADIO2")->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key));
        // Cleared so that each key is expected to raise exactly one event.
        accepted_.clear();
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(value_, c.value);
        const std::string chosen = "?OPT:RADIO" + std::to_string(c.value);
        EXPECT_EQ(Focused(), chosen);
        EXPECT_TRUE(form_->Find<QAbstractButton>(chosen)->isChecked());
        // The event comes from the option group, not from the radio that was chosen.
        EXPECT_EQ(accepted_, std::vector<std::string>{"?OPT"});
    }
    // Tab then goes on from the new choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // From radio 2, chosen by the last arrow, Tab goes straight to the entry after the group.
    EXPECT_EQ(Focused(), "?AFTER");
}

}  // namespace
}  // namespace quillon::platform::window
