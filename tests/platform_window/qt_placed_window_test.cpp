/*
 * Checks that a QWidget wrapped as a placed window saves to and restores from an INI section in
 * dialog units. A fixed-size window keeps its size when restored, and clamping pulls a window
 * lying off the left edge back on screen.
 */
#include "platform/window/qt_placed_window.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/store/ini_file.h"
#include "platform/window/dialog_units.h"
#include "settings/window_position.h"
#include "support/temp_dir.h"

namespace quillon::platform::window {
namespace {

// A dialog's place survives closing and opening again through the INI file, in dialog units.
TEST(QtPlacedWindow, PositionAndSizeRoundTripThroughTheIniFile) {
    testing::TempDir dir;
    platform::store::IniFile ini(dir / "quillon.INI");
    // The same font converts both ways, so whole dialog units come back as the same pixels.
    const DialogUnits units{QFont()};

    QWidget first;
    first.move(units.ToPixelsX(30), units.ToPixelsY(40));
    first.resize(units.ToPixelsX(200), units.ToPixelsY(100));
    settings::SaveWindowPosition(ini, settings::kSectionAliasWindow, QtPlacedWindow(first));
    // The INI holds dialog units, not pixels.
    EXPECT_EQ(ini.Read(settings::kSectionAliasWindow, "XPos"), "30");
    EXPECT_EQ(ini.Read(settings::kSectionAliasWindow, "Width"), "200");

    QWidget second;
    QtPlacedWindow placed(second);
    settings::RestoreWindowPosition(ini, settings::kSectionAliasWindow, placed);
    EXPECT_EQ(second.pos(), first.pos());
    EXPECT_EQ(second.size(), first.size());

    QWidget fixed;
    fixed.setFixedSize(120, 80);
    QtPlacedWindow fixedPlaced(fixed);
    EXPECT_FALSE(fixedPlaced.IsResizable());
    // Position is restored but size is not, because the window cannot be resized.
    settings::RestoreWindowPosition(ini, settings::kSectionAliasWindow, fixedPlaced);
    EXPECT_EQ(fixed.size(), QSize(120, 80));
    EXPECT_EQ(fixed.pos(), first.pos());
}

TEST(QtPlacedWindow, ClampingMovesAWindowBackOnScreen) {
    QWidget window;
    const DialogUnits units{window.font()};
    window.move(-50, 20);
    QtPlacedWindow placed(window);
    settings::ClampWindowPosition(placed, false);
    // Moved back to one dialog unit from the left; the vertical position was already on screen and
    // stays.
    EXPECT_EQ(window.pos(), QPoint(units.ToPixelsX(1), 20));
}

}  // namespace
}  // namespace quillon::platform::window
