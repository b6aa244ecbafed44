/*
 * Tests how a window's placement is saved to an INI section and restored from it through the
 * PlacedWindow interface. SaveWindowPosition writes the keys that apply to the window's state and
 * deletes the others. RestoreWindowPosition acts only on a valid Maximize key, and
 * ClampWindowPosition moves negative coordinates to 1. The file's last test checks how IniFile
 * matches names and keeps lines it does not change.
 */
#include "settings/window_position.h"

#include <gtest/gtest.h>

#include "platform/store/ini_file.h"
#include "support/temp_dir.h"

namespace quillon::settings {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each getter returns a plain field and each setter stores one, so a test reads the outcome of a
// call straight from the fields.
struct FakeWindow final : PlacedWindow {
    bool maximized = false;
    bool minimized = false;
    bool resizable = true;
    int x = 10, y = 20, width = 200, height = 100;

    bool IsMaximized() const override { return maximized; }
    bool IsMinimized() const override { return minimized; }
    bool IsResizable() const override { return resizable; }
    int X() const override { return x; }
    int Y() const override { return y; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetX(int v) override { x = v; }
    void SetY(int v) override { y = v; }
    void SetWidth(int v) override { width = v; }
    void SetHeight(int v) override { height = v; }
    // Maximizing clears minimized, just as ShowNormal clears both flags.
    void Maximize() override {
        maximized = true;
        minimized = false;
    }
    void ShowNormal() override { maximized = minimized = false; }
};

class WindowPositionTest : public ::testing::Test {
protected:
    TempDir dir_;
    platform::store::IniFile ini_{dir_ / "quillon.INI"};
};

TEST_F(WindowPositionTest, SavingWritesTheKeysThatApplyAndDeletesTheOthers) {
    FakeWindow window;
    // A normal window writes both state keys and all four position and size keys.
    SaveWindowPosition(ini_, "AliasWindow", window);
    EXPECT_EQ(ReadFile(ini_.path()),
              "[AliasWindow]\nMaximize=No\nMinimize=No\nXPos=10\nYPos=20\nWidth=200\n"
              "Height=100\n");

    window.maximized = true;
    // A maximized window deletes the position and size keys that the first save wrote.
    SaveWindowPosition(ini_, "AliasWindow", window);
    EXPECT_EQ(ReadFile(ini_.path()), "[AliasWindow]\nMaximize=Yes\nMinimize=No\n");

    FakeWindow fixed;
    fixed.resizable = false;
    // A window that cannot be resized stores its position but no Width or Height.
    SaveWindowPosition(ini_, "PreferencesWindow", fixed);
    EXPECT_EQ(ini_.Read("PreferencesWindow", "XPos"), "10");
    EXPECT_EQ(ini_.Read("PreferencesWindow", "Width"), std::nullopt);
    EXPECT_EQ(ini_.Read("AliasWindow", "Maximize"), "Yes") << "other sections are kept";
}

TEST_F(WindowPositionTest, RestoringFollowsTheSavedState) {
    struct Case {
        const char* name;
        std::string section;  // body of [W]
        bool resizable;
        bool startMaximized;
        FakeWindow expected;
    };
    // Builds the expected window from its maximized state and its four numbers. Minimized is
    // always expected to be false.
    const auto window = [](bool maximized, int x, int y, int width, int height) {
        FakeWindow w;
        w.maximized = maximized;
        w.x = x, w.y = y, w.width = width, w.height = height;
        return w;
    };
    // These cases show the rules. Without a Maximize of Yes or No, nothing is restored. Width and
    // Height apply only to a resizable window. A missing or non-numeric coordinate keeps the
    // current value. No returns a maximized window to normal, and Minimize=Yes never minimizes.
    const Case cases[] = {
        {"no section", "", true, false, window(false, 10, 20, 200, 100)},
        {"no Maximize key restores nothing", "XPos=5\nYPos=6\n", true, false,
         window(false, 10, 20, 200, 100)},
        {"invalid Maximize restores nothing", "Maximize=Maybe\nXPos=5\n", true, false,
         window(false, 10, 20, 200, 100)},
        {"normal", "Maximize=No\nMinimize=No\nXPos=5\nYPos=6\nWidth=70\nHeight=80\n", true, false,
         window(false, 5, 6, 70, 80)},
        {"fixed size keeps its size", "Maximize=No\nXPos=5\nYPos=6\nWidth=70\nHeight=80\n", false,
         false, window(false, 5, 6, 200, 100)},
        {"missing coordinate keeps the default", "Maximize=No\nYPos=6\n", true, false,
         window(false, 10, 6, 200, 100)},
        {"garbage coordinate counts as missing", "Maximize=No\nXPos=abc\nYPos=6\n", true, false,
         window(false, 10, 6, 200, 100)},
        {"maximized", "Maximize=Yes\nMinimize=No\n", true, false, window(true, 10, 20, 200, 100)},
        {"No restores a maximized window", "Maximize=No\nXPos=5\n", true, true,
         window(false, 5, 20, 200, 100)},
        {"never reopened minimized", "Maximize=No\nMinimize=Yes\nXPos=5\n", true, false,
         window(false, 5, 20, 200, 100)},
    };
    for (const Case& c : cases) {
        // The section is written as [W] and read as "w", so section names must match without
        // regard to letter case.
        WriteFile(ini_.path(), c.section.empty() ? "" : "[W]\n" + c.section);
        FakeWindow w;
        w.resizable = c.resizable;
        w.maximized = c.startMaximized;
        RestoreWindowPosition(ini_, "w", w);
        EXPECT_EQ(w.maximized, c.expected.maximized) << c.name;
        EXPECT_FALSE(w.minimized) << c.name;
        EXPECT_EQ((std::array{w.x, w.y, w.width, w.height}),
                  (std::array{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.name;
    }
}

TEST_F(WindowPositionTest, ClampingMovesNegativeCoordinatesToOneUnlessAllowedOrMaximized) {
    struct Case {
        int x, y;
        bool maximized, allowed;
        int expectedX, expectedY;
    };
    // x and y are clamped separately. Zero is kept. A window that is allowed or maximized keeps
    // its negative coordinates.
    const Case cases[] = {
        {-5, 7, false, false, 1, 7}, {7, -5, false, false, 7, 1},   {-5, -5, false, false, 1, 1},
        {0, 0, false, false, 0, 0},  {-5, -5, false, true, -5, -5}, {-5, -5, true, false, -5, -5},
    };
    for (const Case& c : cases) {
        FakeWindow w;
        w.x = c.x, w.y = c.y, w.maximized = c.maximized;
        ClampWindowPosition(w, c.allowed);
        EXPECT_EQ(w.x, c.expectedX);
        EXPECT_EQ(w.y, c.expectedY);
    }
}

TEST_F(WindowPositionTest, IniNamesMatchWithoutRegardToLetterCaseAndOtherLinesSurvive) {
    // Both names differ in letter case from the ones asked for, and there are blanks around '='.
    WriteFile(ini_.path(), "; kept\n[logonwindow]\nmaximize = No\n\n[Other]\nA=1\n");
    EXPECT_EQ(ini_.Read("LogonWindow", "Maximize"), "No");
    // Unlike WriteValue above, IniFile returns true on success. The new key goes at the end of its
    // section, before the blank line.
    EXPECT_TRUE(ini_.Write("LOGONWINDOW", "XPos", "3"));
    // The existing line is rewritten with the name spelled as given and with no blanks.
    EXPECT_TRUE(ini_.Write("LogonWindow", "MAXIMIZE", "Yes"));
    EXPECT_TRUE(ini_.Delete("Other", "a"));
    // Deleting from a section that does not exist still reports success.
    EXPECT_TRUE(ini_.Delete("Nowhere", "a"));
    EXPECT_EQ(ReadFile(ini_.path()), "; kept\n[logonwindow]\nMAXIMIZE=Yes\nXPos=3\n\n[Other]\n");
    // A value with a line break is refused.
    EXPECT_FALSE(ini_.Write("W", "K", "two\nlines"));
}

}  // namespace
}  // namespace quillon::settings
