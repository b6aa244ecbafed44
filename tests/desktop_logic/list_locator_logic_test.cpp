// The list locator's rules on an in-memory list and clock: what typed text selects, and what
// starts it afresh.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/list_locator.h"
#include "platform/core/virtual_keys.h"
#include "support/fake_window_layer.h"

namespace quillon::desktop {
namespace {

using quillon::testing::FakeWindowLayer;

// A row with only the field the locator searches.
struct Row {
    std::string DESCRIPTION;
};

// What the locator did to the list: the positions it selected, and the typed text shown.
struct ListState {
    std::vector<int> posted;
    std::string shown;
    std::function<void(std::string)> accepted;
    bool exists = true;
};

// Records the locator's calls in a ListState instead of touching a real list.
class FakeLocatedList final : public LocatedList {
public:
    FakeLocatedList(WindowHandle list, ListState& state) : list_(list), state_(state) {}
    WindowHandle List() const override { return list_; }
    bool Exists() const override { return state_.exists; }
    // Positions are 1-based: the tests expect 1 for the first row.
    void SelectPosted(int position) override { state_.posted.push_back(position); }
    // Does nothing, since there are no real events to run.
    void LetEventsRun() override {}
    void ShowTyped(std::string_view text) override { state_.shown = std::string(text); }
    void OnLocatorAccepted(std::function<void(std::string)> accepted) override {
        state_.accepted = std::move(accepted);
    }

private:
    WindowHandle list_;
    ListState& state_;
};

// Fixture with a fake window layer, an in-memory queue, a clock set by hand in hundredths of a
// second, and the locator under test.
class ListLocatorRules : public ::testing::Test {
protected:
    // Fills the queue, makes the list window, and points the locator's clock at `now` before Init,
    // so every time it reads comes from the test. The search field must be set before any typing.
    void Start(std::vector<std::string> names) {
        for (std::string& name : names) {
            rows.Append({std::move(name)});
        }
        list = layer.NewWindow();
        locator.SetClock([this] { return now; });
        ASSERT_TRUE(locator.Init(rows, std::make_unique<FakeLocatedList>(list, state), &variable));
        ASSERT_TRUE(locator.SetSearchField(&Row::DESCRIPTION));
    }

    // One keystroke per character: '\b' is Backspace; `~` releases Down; `^` releases Right;
    // `!` releases the left mouse button; `.` is a tick 99 hundredths later, `:` one 100 later.
    void Play(const std::u16string& keys) {
        // Keys other than the listed marks are typed as a key down with wParam 0 followed by a
        // character.
        for (const char16_t key : keys) {
            switch (key) {
                case u'~':
                    layer.Input(list, {{msg::kKeyUp, vk::kDown, 0}});
                    break;
                case u'^':
                    layer.Input(list, {{msg::kKeyUp, vk::kRight, 0}});
                    break;
                case u'!':
                    layer.Input(list, {{msg::kLButtonDown, 0, 0}});
                    layer.Input(list, {{msg::kLButtonUp, 0, 0}});
                    break;
                case u'.':
                case u':':
                    // Worked example: with the last letter at 360010, '.' sets now to 360109, 99
                    // hundredths idle, and the text stays; ':' sets 360110, one full second, and
                    // the text starts afresh.
                    now = locator.LASTLETTERTIME + (key == u'.' ? 99 : 100);
                    layer.timers.Fire(list, ListLocator::kTimerId);
                    break;
                default:
                    layer.Input(list, {{msg::kKeyDown, 0, 0}, {msg::kChar, key, 0}});
                    // Typed keys are 10 hundredths apart, well inside the idle second.
                    now += 10;
            }
        }
    }

    FakeWindowLayer layer;
    Queue<Row> rows;
    WindowHandle list = nullptr;
    ListState state;
    std::string variable;
    ListLocator locator;
    std::int32_t now = 360000;  // 01:00:00
};

// Positions 1 to 9 in this order, so 4 is "Orders", 6 "Products" and 9 "ab".
const std::vector<std::string> kNames = {"Categories", "customers",   "CustomerDemo",
                                         "Orders",     "Order Items", "Products",
                                         "Ärzte",      "Σίσυφος",     "ab"};

TEST_F(ListLocatorRules, WhatTheTypedTextSelects) {
    struct Case {
        const char* what;
        std::u16string keys;
        std::string typed;        // afterwards
        std::vector<int> posted;  // every new selection, in order
    };
    // A position is recorded for every keystroke that finds a row, even the same row again. A
    // keystroke with no match records nothing but still grows the text. For example, "cu" gives 1
    // then 2, and "pxy" gives only 6.
    const Case cases[] = {
        {"letters in any case", u"cu", "cu", {1, 2}},
        {"the text grows", u"cuSTOMERD", "cuSTOMERD", {1, 2, 2, 2, 2, 2, 2, 2, 3}},
        {"a typed space counts", u"order ", "order ", {4, 4, 4, 4, 4, 5}},
        {"no match leaves the selection, the text grows", u"pxy", "pxy", {6}},
        {"Backspace to nothing selects the first row", u"p\b", "", {6, 1}},
        {"letter case of every script", u"äRZ", "äRZ", {7, 7, 7}},
        {"Greek: accents and final sigma folded", u"σΊΣΥΦΟΣ", "σΊΣΥΦΟΣ", {8, 8, 8, 8, 8, 8, 8}},
        {"a shorter field counts as padded with blanks", u"ab  ", "ab  ", {9, 9, 9, 9}},
        {"but not with other characters", u"abc", "abc", {9, 9}},
        {"releasing a navigation key starts afresh", u"or~p", "p", {4, 4, 6}},
        {"other keys do not", u"or^d", "ord", {4, 4, 4}},
        {"a mouse button released starts afresh", u"or!p", "p", {4, 4, 6}},
        {"99 hundredths idle keep the text", u"o.r", "or", {4, 4}},
        {"one idle second starts afresh", u"o:p", "p", {4, 6}},
    };
    Start(kNames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset clears the typed text between cases; `now` keeps growing, which is fine because
        // only differences matter.
        locator.Reset();
        state.posted.clear();
        Play(c.keys);
        EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), c.typed);
        // The typed text must agree in three places: the locator, the list's display and the bound
        // variable.
        EXPECT_EQ(state.shown, c.typed);
        EXPECT_EQ(variable, c.typed);
        EXPECT_EQ(state.posted, c.posted);
    }
}

// The tick timer starts only once text is typed. Worked example: the letter is typed 40 hundredths
// before midnight and the tick comes at 80 after it, 120 idle, which is at least one second, so
// the text is cleared and the timer stops.
TEST_F(ListLocatorRules, TheTickRunsOnlyWhileTextWaitsAndTheIdleSecondCountsAcrossMidnight) {
    Start(kNames);
    EXPECT_FALSE(layer.timers.Runs(list, ListLocator::kTimerId));
    now = 24 * 60 * 60 * 100 - 40;
    Play(u"o");
    EXPECT_TRUE(layer.timers.Runs(list, ListLocator::kTimerId));
    now = 80;
    layer.timers.Fire(list, ListLocator::kTimerId);
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "");
    EXPECT_FALSE(layer.timers.Runs(list, ListLocator::kTimerId));
}

TEST_F(ListLocatorRules, TheLocatorControlsAcceptedTextIsSearched) {
    Start(kNames);
    ASSERT_TRUE(state.accepted);
    // Text accepted from the locator's own control loses its trailing blanks and is searched as
    // "prod", selecting row 6.
    state.accepted("prod   ");
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "prod");
    EXPECT_EQ(state.posted, (std::vector<int>{6}));
}

// With no rows, typing still builds text but selects nothing. After Kill, typing is ignored, the
// locator is detached, its accepted callback is dropped and its timer stops.
TEST_F(ListLocatorRules, AnEmptyQueueSelectsNothingAndKillEndsTypeAhead) {
    Start({});
    Play(u"a");
    EXPECT_TRUE(state.posted.empty());
    locator.Kill();
    Play(u"b");
    EXPECT_EQ(locator.CSTRLOCATORVARIABLE(), "a");
    EXPECT_FALSE(locator.IsAttached());
    EXPECT_FALSE(state.accepted);
    EXPECT_FALSE(layer.timers.Runs(list, ListLocator::kTimerId));
}

// FieldStartsWith compares letter case aside and treats a shorter field as padded with blanks.
// Leading blanks still count, and other characters never count as padding.
TEST(ListLocatorFieldRule, StartsWithLetterCaseAsideAndBlankPadding) {
    struct Case {
        const char* field;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"Customers", "cUS", true}, {"Customers", "", true},      {"Customers", "cx", false},
        {"ab", "ab ", true},        {"ab ", "AB  ", true},        {"ab ", "ab ", true},
        {"ab  ", "ab ", true},      {"ab", "ab x", false},        {"ab", " ab", false},
        {"", "  ", true},           {"Straße", "STRASSE", false},  // one character for one, as the
                                                                   // simple folding
        {"ǅemal", "ǆ", true},       {"Ünïcödé", "üNÏ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldStartsWith(c.field, c.typed), c.match) << c.field << " / " << c.typed;
    }
}

}  // namespace
}  // namespace quillon::desktop
