// The main window's geometry in dialog units: the split bar, the rules for a low window and
// rolling up and down.

#include "browser/main_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/store/settings_file_store.h"
#include "settings/globals.h"
#include "settings/registry_settings.h"
#include "support/temp_dir.h"

namespace quillon::browser {
namespace {

// The designed layout of the 149 x 187 window.
const SplitLayout kDesigned{{0, 80, 149, 2}, {0, 26, 149, 55}, {0, 82, 149, 90}, {0, 178, 149, 10}};

// Each case's numbers follow one rule: the object list's height becomes mouseY minus 27, and the
// details start at mouseY and keep their bottom at 172 (82 + 90). A move that would leave either
// list below 50 is ignored. For example, mouse 123 would give details 49, and mouse 76 would give
// objects 49.
TEST(MainLayout, TheSplitBarMovesBothListsAndStopsAtTheMinimum) {
    struct Case {
        const char* what;
        SplitLayout from;
        int mouseY;
        std::optional<int> objectsHeight;  // nothing: the move is ignored
        int detailsY = 0;
        int detailsHeight = 0;
    };
    // Each squeezed layout starts one list at exactly 50, so one step further fails while a step
    // back succeeds.
    SplitLayout squeezedDetails = kDesigned;
    squeezedDetails.details = {0, 122, 149, 50};
    SplitLayout squeezedObjects = kDesigned;
    squeezedObjects.objects = {0, 26, 149, 50};
    const std::vector<Case> cases = {
        {"down", kDesigned, 100, 73, 100, 72},
        {"up", kDesigned, 60, 33, 60, 112},
        {"details at 50, further down", squeezedDetails, 123, std::nullopt},
        {"details at 50, back up", squeezedDetails, 110, 83, 110, 62},
        {"objects at 50, further up", squeezedObjects, 76, std::nullopt},
        {"objects at 50, back down", squeezedObjects, 90, 63, 90, 82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto moved = MoveSplit(c.from, c.mouseY);
        // This checks that an ignored move returns nothing rather than an unchanged layout.
        ASSERT_EQ(moved.has_value(), c.objectsHeight.has_value());
        if (!moved) {
            continue;
        }
        EXPECT_EQ(moved->objects.h, *c.objectsHeight);
        EXPECT_EQ(moved->details.y, c.detailsY);
        EXPECT_EQ(moved->details.h, c.detailsHeight);
        EXPECT_EQ(moved->details.Bottom(), c.from.details.Bottom());  // the bottom edge stays
        // The bar's top sits one bar height above the mouse, so mouse 100 puts a bar of height 2
        // at 98.
        EXPECT_EQ(moved->splitBar.y, c.mouseY - c.from.splitBar.h);
    }
}

// Restoring a split saved at 98 gives objects of height 72 (26 + 72 = 98), details from 99 down to
// 15 units above the window's bottom, and the status line unchanged at 178.
TEST(MainLayout, ASplitRestoredAtOpeningFitsTheWindow) {
    const SplitLayout restored = RestoreSplit(kDesigned, 98, 187);
    EXPECT_EQ(restored.splitBar.y, 98);
    EXPECT_EQ(restored.objects.h, 72);
    EXPECT_EQ(restored.details.y, 99);
    EXPECT_EQ(restored.details.h, 187 - 15 - 99);
    EXPECT_EQ(restored.status.y, 178);
}

TEST(MainLayout, ALowWindowHidesTheDetailAreaThenTheDetailKindsThenTheToolbar) {
    struct Case {
        int height;
        bool details;
        bool kinds;
        bool toolbar;
    };
    // Each threshold pair sits one unit apart: the detail area needs at least 97, the detail kinds
    // at least 24 and the toolbar at least 12.
    const std::vector<Case> cases = {
        {187, true, true, true},   {97, true, true, true},   {96, false, true, true},
        {24, false, true, true},   {23, false, false, true}, {12, false, false, true},
        {11, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const SizeDecision decision = ApplySizeRules(kDesigned, c.height, 82, true);
        EXPECT_EQ(decision.detailsShown, c.details);
        EXPECT_EQ(decision.detailKindsShown, c.kinds);
        EXPECT_EQ(decision.toolbarShown, c.toolbar);
        // None of these calls returns a new layout; only the call in the next test does.
        EXPECT_FALSE(decision.relaid.has_value());
    }
}

// Moving the split to 120 makes the objects end at 119. At height 200 the relaid details start at
// 120, end at 185 (200 − 15), and the status line moves 13 down to 191.
TEST(MainLayout, TheDetailAreaComesBackUnderTheObjectListWhateverTheSplitWas) {
    SplitLayout moved = *MoveSplit(kDesigned, 120);
    const SizeDecision decision = ApplySizeRules(moved, 200, 120, false);
    ASSERT_TRUE(decision.relaid.has_value());
    EXPECT_TRUE(decision.detailsShown);
    EXPECT_EQ(decision.relaid->splitBar.y, moved.objects.Bottom());
    EXPECT_EQ(decision.relaid->details.y, moved.objects.Bottom() + 1);
    EXPECT_EQ(decision.relaid->details.h, 200 - 15 - decision.relaid->details.y);
    EXPECT_EQ(decision.relaid->status.y, 191);
}

TEST(MainLayout, RollingUpKeepsTheHeightAndRollingDownBringsItBack) {
    struct Case {
        const char* what;
        int height;
        int saved;
        Roll expected;
    };
    // From these cases, a height of 10 or less counts as rolled up and 11 does not. Rolling down
    // from 8 gives 179 (187 − 8). With nothing saved it falls back to 187, and with 5 saved from 9
    // it gives 5.
    const std::vector<Case> cases = {
        {"up", 187, 0, {0, 187, true}},
        {"down", 0, 187, {187, 187, false}},
        {"down from a window dragged to 8", 8, 187, {179, 187, false}},
        {"down from 10 with nothing saved", 10, 0, {187, 0, false}},
        {"down from 9 with less saved", 9, 5, {5, 5, false}},
        {"11 is not rolled up", 11, 187, {0, 11, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Roll roll = ToggleRollHeight(c.height, c.saved, 187);
        EXPECT_EQ(roll.height, c.expected.height);
        EXPECT_EQ(roll.savedHeight, c.expected.savedHeight);
        EXPECT_EQ(roll.rolledUp, c.expected.rolledUp);
    }
}

// The MAIN record through the settings' text and back: a window kept left of or above the
// primary screen (/NEGXY) reopens where it was, not at 0.
TEST(MainLayout, TheWindowsRectangleComesBackFromTheSettingsAsItWasSaved) {
    // The rectangles are an ordinary window, one far left, one far above, and a 1 × 1 box at −1,
    // −1.
    const std::vector<Box> windows = {
        {120, 80, 300, 420}, {-1700, 40, 300, 420}, {200, -900, 300, 420}, {-1, -1, 1, 1}};
    for (const Box& window : windows) {
        SCOPED_TRACE(std::to_string(window.x) + "," + std::to_string(window.y));
        // Each rectangle gets a fresh directory, so the read can only return what this pass saved.
        testing::TempDir dir;
        platform::store::SettingsFileStore store{dir.path() / "config"};
        settings::RegistrySettings settings{store};
        SaveMainWindowRect(settings, settings::kRegistryKey, window);
        EXPECT_EQ(ReadMainWindowRect(settings, settings::kRegistryKey), window);
    }
}

}  // namespace
}  // namespace quillon::browser
