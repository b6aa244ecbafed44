#pragma once

// The main window's geometry as plain functions on rectangles in dialog units: the split bar
// between the object list and the detail area, the rules that hide the detail area and the
// toolbar of a low window, and rolling the window up to its caption and down again.

#include <optional>

#include <string_view>

#include "settings/registry_settings.h"

namespace quillon::browser {

struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int Bottom() const { return y + h; }
    friend bool operator==(const Box&, const Box&) = default;
};

// The controls that the split bar moves: the bar itself, the object list, the detail lists
// (they share one rectangle) and the status line.
struct SplitLayout {
    Box splitBar;
    Box objects;
    Box details;
    Box status;
    friend bool operator==(const SplitLayout&, const SplitLayout&) = default;
};

// Neither list is made smaller by a drag once its height is down to this.
inline constexpr int kListMinimum = 50;
// The detail area needs this much below its top; the status line sits this far above the bottom.
inline constexpr int kDetailReserve = 15;
inline constexpr int kStatusFromBottom = 9;
// Below these heights the detail kinds and then the whole toolbar are hidden.
inline constexpr int kDetailKindsHeight = 24;
inline constexpr int kToolbarHeight = 12;
// A window this low or lower counts as rolled up.
inline constexpr int kRolledUpHeight = 10;

// The bar dragged to the mouse's vertical position `mouseY`: the object list ends above the
// bar, the detail lists keep their bottom edge. Nothing when the move would squeeze a list
// that is already at its minimum.
std::optional<SplitLayout> MoveSplit(const SplitLayout& now, int mouseY);

// The split stored at the last close, restored in a window of `windowHeight`.
SplitLayout RestoreSplit(const SplitLayout& now, int splitY, int windowHeight);

// What a window of height H shows. When the detail area comes back it is laid out afresh, the
// bar directly under the object list.
struct SizeDecision {
    bool detailsShown = true;
    bool detailKindsShown = true;  // the option of detail kinds and the line under it
    bool toolbarShown = true;
    std::optional<SplitLayout> relaid;  // set when the detail area comes back
    int detailTop = 0;
};
// `detailTop` is the top of the detail area; `detailsShown` whether it is shown now.
SizeDecision ApplySizeRules(const SplitLayout& now, int height, int detailTop, bool detailsShown);

// Rolling up and down by the hot key or a double click on the caption.
struct Roll {
    int height = 0;       // the window's new height
    int savedHeight = 0;  // the height to come back to
    bool rolledUp = false;
};
// Up when the window is higher than 10, leaving only its caption; down to the saved height less
// the present one. Where that leaves nothing (a window made low by hand), down to the saved
// height, or to the designed one when there is none, so the window never stays rolled up.
Roll ToggleRollHeight(int height, int savedHeight, int designedHeight);

// The window's rectangle in screen pixels kept in the MAIN record, and read back; nothing when
// all four values are 0 or missing. A position left of or above the primary screen (kept with
// /NEGXY) is stored as the platform's unsigned rectangle holds it, so that the window reopens
// where it was rather than at 0.
void SaveMainWindowRect(settings::RegistrySettings& settings, std::string_view key,
                        const Box& window);
std::optional<Box> ReadMainWindowRect(const settings::RegistrySettings& settings,
                                      std::string_view key);

}  // namespace quillon::browser
