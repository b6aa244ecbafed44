/*
 * Drives a ListLocator attached to a QTreeView that shows a Queue of rows through QueueListModel.
 * Typed characters grow CSTRLOCATORVARIABLE, which is matched without regard to case as a prefix
 * of DESCRIPTION. The first match from the top is selected and a NewSelection event is posted. The
 * clock is injected in hundredths of a second and Tick sends the timer message directly, so the
 * one-second idle reset is tested without waiting. Positions are 1-based, with 0 meaning none.
 */
#include "desktop/list_locator.h"

#include <gtest/gtest.h>

#include <QTreeView>
#include <string>
#include <vector>

#include "desktop/window_timers.h"
#include "platform/core/virtual_keys.h"
#include "platform/window/control_events.h"
#include "platform/window/qt_window_layer.h"
#include "platform/window/queue_models.h"
#include "support/qt_test_util.h"

namespace quillon::desktop {
namespace {

using platform::window::ControlEvent;
using platform::window::ControlEvents;
using platform::window::HandleOf;
using platform::window::LocatedListOf;
using testing::HandlePosted;
using testing::PressKey;
using testing::ReleaseKey;
using testing::SendMouse;

struct Row {
    std::string DESCRIPTION;
    int ICON = 1;
};

class ListLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"Categories", "customers", "CustomerDemo", "Orders", "Order Items", "Products"}) {
            rows.Append({name});
        }
        // The list is the model's parent and deletes it, so the raw pointer is never freed here.
        model = new platform::window::QueueListModel<Row>(
            rows, {platform::window::FieldColumn(&Row::DESCRIPTION)}, &list);
        list.setModel(model);
        list.resize(200, 300);
        auto* events = ControlEvents::For(&list);
        events->WatchSelection(&list);
        // NewSelection arrives posted, so tests call HandlePosted before they read newSelections.
        QObject::connect(events, &ControlEvents::Happened,
                         [this](QWidget* control, ControlEvent event) {
                             if (control == &list && event == ControlEvent::NewSelection) {
                                 newSelections.push_back(ControlEvents::SelectedPosition(&list));
                             }
                         });
        locator.SetClock([this] { return now; });
        ASSERT_TRUE(locator.Init(rows, LocatedListOf(&list)));
        ASSERT_TRUE(locator.SetSearchField(&Row::DESCRIPTION));
        // The rows are Categories 1, customers 2, CustomerDemo 3, Orders 4, Order Items 5 and
        // Products 6; the selection starts on 1.
        ControlEvents::For(&list)->SelectRow(&list, 1);
    }

    void Type(const std::string& text) {
        for (const char c : text) {
            // Lowercase letters map to Qt's letter key codes, and other characters such as space
            // or capitals pass as their own code. Each press moves the clock on by 10 hundredths.
            const int key = (c >= 'a' && c <= 'z') ? c - 'a' + Qt::Key_A : c;
            PressKey(&list, key, Qt::NoModifier, QString(QChar(c)));
            ReleaseKey(&list, key);
            now += 10;
        }
    }
    // Calls the locator's tick as the list's timer would, so it reads the fake clock.
    void Tick() { WindowHook::Dispatch(HandleOf(&list), msg::kTimer, ListLocator::kTimerId, 0); }
    int Selected() const { return ControlEvents::SelectedPosition(&list); }

    Queue<Row> rows;
    platform::window::QueueListModel<Row>* model = nullptr;
    QTreeView list;
    ListLocator locator;
    std::int32_t now = 360000;  // 01:00:00
    std::vector<int> newSelections;
};

TEST_F(ListLocatorTest, TypedLettersSelectTheFirstRowStartingWithThemInAnyCase) {
    Type("cu");
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "cu");
    HandlePosted();
    EXPECT_EQ(newSelections.back(), 2) << "the new selection is posted";

    // The text becomes cuSTOMERD, and the first row with that prefix is CustomerDemo at position
    // 3.
    Type("STOMERD");
    EXPECT_EQ(Selected(), 3);
}

TEST_F(ListLocatorTest, TheSearchDecidesOverTheListsOwnTypeAhead) {
    ControlEvents::For(&list)->SelectRow(&list, 4);  // Orders
    Type("o");
    EXPECT_EQ(Selected(), 4) << "the first row starting with o, not the next one";
    // The text is now order with a trailing space, which no longer matches Orders, so Order Items
    // at 5 is selected.
    Type("rder ");
    EXPECT_EQ(Selected(), 5) << "a typed space counts";
}

TEST_F(ListLocatorTest, NoMatchLeavesTheSelectionAndTheTextKeepsGrowing) {
    Type("p");
    ASSERT_EQ(Selected(), 6);
    HandlePosted();
    const std::size_t posted = newSelections.size();
    Type("x");
    Type("y");
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "pxy");
    HandlePosted();
    EXPECT_EQ(newSelections.size(), posted);
}

TEST_F(ListLocatorTest, BackspaceToNothingSelectsTheFirstRow) {
    Type("p");
    ASSERT_EQ(Selected(), 6);
    PressKey(&list, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
    EXPECT_EQ(Selected(), 1);
}

TEST_F(ListLocatorTest, OneIdleSecondStartsTheTextAfresh) {
    Type("o");
    now += 89;  // 99 hundredths after the letter
    Tick();
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "o");
    // This reaches 100 hundredths since the letter, a full idle second, so the tick clears the
    // text.
    now += 1;
    Tick();
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
    // p alone selects Products, showing that the text restarted instead of growing to op.
    Type("p");
    EXPECT_EQ(Selected(), 6);
}

TEST_F(ListLocatorTest, TheIdleSecondCountsAcrossMidnight) {
    // The letter lands 40 hundredths before midnight. At 80 on the next day, 120 hundredths have
    // passed, so the tick resets the text even though a plain difference would be negative.
    now = 24 * 60 * 60 * 100 - 40;
    Type("o");
    now = 80;
    Tick();
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
}

TEST_F(ListLocatorTest, NavigationKeysAndMouseButtonsStartTheTextAfresh) {
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
                          Qt::Key_PageDown, Qt::Key_Return}) {
        Type("or");
        ReleaseKey(&list, key);
        EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "") << key;
    }
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        Type("or");
        testing::SendMouse(list.viewport(), QEvent::MouseButtonRelease, button);
        EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "") << button;
    }
    Type("or");
    ReleaseKey(&list, Qt::Key_Right);
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "or") << "other keys do not reset";
}

TEST_F(ListLocatorTest, KillEndsTypeAheadAndTheTick) {
    locator.Kill();
    Type("p");
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
    EXPECT_FALSE(locator.IsAttached());
}

TEST(ListLocatorEmpty, AnEmptyQueueSelectsAndPostsNothing) {
    Queue<Row> rows;
    platform::window::QueueListModel<Row> model(rows,
                                                {platform::window::FieldColumn(&Row::DESCRIPTION)});
    QTreeView list;
    list.setModel(&model);
    int posted = 0;
    QObject::connect(ControlEvents::For(&list), &ControlEvents::Happened,
                     [&posted](QWidget*, ControlEvent) { ++posted; });
    ListLocator locator;
    // Here a key pressed on no rows must post nothing and leave the position at 0.
    locator.Init(rows, LocatedListOf(&list));
    locator.SetSearchField(&Row::DESCRIPTION);
    PressKey(&list, Qt::Key_A, Qt::NoModifier, "a");
    HandlePosted();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ControlEvents::SelectedPosition(&list), 0);
}

TEST(ListLocatorTick, TheListReceivesItsTickAsTimerMessages) {
    Queue<Row> rows;
    rows.Append({"a"});
    platform::window::QueueListModel<Row> model(rows,
                                                {platform::window::FieldColumn(&Row::DESCRIPTION)});
    QTreeView list;
    list.setModel(&model);
    std::int32_t now = 1000;
    ListLocator locator;
    locator.SetClock([&now] { return now; });
    locator.Init(rows, LocatedListOf(&list));
    locator.SetSearchField(&Row::DESCRIPTION);
    PressKey(&list, Qt::Key_A, Qt::NoModifier, "a");
    // 150 hundredths is past the idle second, so a real tick during the event loop run clears the
    // text.
    now += 150;
    testing::RunEventLoop(350);  // a few real ticks of 100 ms
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
}

}  // namespace
}  // namespace quillon::desktop
