/*
 * Builds the main window's control table: one Control per widget, with its label, kind, place and
 * size in dialog units, and as needed an icon or text, a tooltip, a hot key, a pointer to a field
 * of `loc`, a radio value and anchors. Each Option entry is bound to a byte of `loc` and is
 * followed by its Radio entries, which lie on its row and carry their own values. Page entries
 * have no place of their own, and each comes directly before the control it shows. Because bound
 * fields point into `loc`, `loc` must outlive any use of the returned table.
 */
#include "browser/main_controls.h"

#include "browser/table_details.h"
#include "platform/core/control_events.h"

namespace quillon::browser {

// The vertical layout in units runs as follows. The toolbar covers 0 to 12, with a line at 12, and
// the detail kinds cover 14 to 24, with a line at 24. The object list starts at 26 and is 55 high,
// so it ends at 81. The split bar covers 80 to 82, over the list's last row. The detail sheet and
// its lists start at 82, and the status line is 10 high from 178.
std::vector<Control> MainControls(MainWindowVariables& loc) {
    using K = ControlKind;
    // Used by the separators, the split bar and the object list; unlike kStretchXY it leaves out
    // the bottom edge.
    constexpr unsigned kStretchX = kAnchorLeft | kAnchorRight | kAnchorTop;
    // Adds the bottom edge, for the sheet, its pages and the detail controls below the split bar;
    // the status line instead takes left, right and bottom without the top.
    constexpr unsigned kStretchXY = kAnchorAll;
    // clang-format off
    return {
        {.label = "?IMAGETBR", .kind = K::Image, .text = ":/icons/toolbar_grip.svg", .x = 0, .y = 0, .w = 5, .h = 12},
        {.label = "?PANEL1:2", .kind = K::Band, .x = 80, .y = 1, .w = 1, .h = 10},
        {.label = "?PANEL1:3", .kind = K::Band, .x = 22, .y = 1, .w = 1, .h = 10},
        {.label = "?PANEL1:4", .kind = K::Band, .x = 60, .y = 1, .w = 1, .h = 10},
        {.label = "?BUTTONEXIT", .kind = K::IconButton, .text = ":/icons/exit.svg", .tip = "Exit Alt+X", .key = key::Alt('X'), .x = 6, .y = 0, .w = 14, .h = 12},
        {.label = "?LOC:OBJECTTYPE", .kind = K::Option, .x = 26, .y = 0, .w = 33, .h = 12, .bound = &loc.OBJECTTYPE},
        {.label = "?LOC:OBJECTTYPE:RADIO1", .kind = K::Radio, .text = ":/icons/table.svg", .tip = "Tables Alt+T", .key = key::Alt('T'), .x = 26, .y = 0, .w = 14, .h = 12, .value = kTablesAndViews},
        {.label = "?LOC:OBJECTTYPE:RADIO3", .kind = K::Radio, .text = ":/icons/sp.svg", .tip = "Stored procedures Alt+P", .key = key::Alt('P'), .x = 42, .y = 0, .w = 14, .h = 12, .value = kProcedures},
        {.label = "?BUTTONRECONNECT", .kind = K::IconButton, .text = ":/icons/connect.svg", .tip = "Reconnect Alt+R", .key = key::Alt('R'), .x = 64, .y = 0, .w = 14, .h = 12},
        {.label = "?BUTTONPREFERENCES", .kind = K::IconButton, .text = ":/icons/preferences.svg", .tip = "Preferences... Alt+S", .key = key::Alt('S'), .x = 84, .y = 0, .w = 14, .h = 12},
        {.label = "?BUTTONHELP", .kind = K::IconButton, .text = ":/icons/help.svg", .tip = "Help", .x = 134, .y = 0, .w = 14, .h = 12, .anchors = kAnchorRight | kAnchorTop},
        {.label = "?PANELBTMTOOOLBAR", .kind = K::Separator, .x = -2, .y = 12, .w = 153, .h = 1, .anchors = kStretchX},
        {.label = "?LOC:TABLEOBJECTS", .kind = K::Option, .x = 0, .y = 14, .w = 147, .h = 10, .bound = &loc.TABLEOBJECTS},
        {.label = "?LOC:TABLEOBJECTS:RADIO1", .kind = K::Radio, .text = "Fields", .x = 0, .y = 14, .w = 31, .h = 10, .value = kFieldsDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO2", .kind = K::Radio, .text = "Constraints", .x = 32, .y = 14, .w = 45, .h = 10, .value = kConstraintsDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO3", .kind = K::Radio, .text = "Indexes", .x = 78, .y = 14, .w = 35, .h = 10, .value = kIndexesDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO4", .kind = K::Radio, .text = "Relations", .x = 114, .y = 14, .w = 34, .h = 10, .value = kRelationsDetail},
        {.label = "?PANELBTMTOOOLBAR:2", .kind = K::Separator, .x = 0, .y = 24, .w = kFullWidth, .h = 1, .anchors = kStretchX},
        {.label = "?REGIONSPLIT", .kind = K::Region, .x = 0, .y = 80, .w = 149, .h = 2, .anchors = kStretchX},
        {.label = "?LIST_OBJECTS", .kind = K::List, .x = 0, .y = 26, .w = 149, .h = 55, .anchors = kStretchX},
        {.label = "?SHEETCONTENT", .kind = K::Sheet, .x = 0, .y = 82, .w = 149, .h = 97, .anchors = kStretchXY},
        {.label = "?TABTF", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_COLUMNS", .kind = K::List, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTC", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_CONSTRAINTS", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTI", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_INDEXES", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTR", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_RELAT", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABSP", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LOC:SPDEFINITION", .kind = K::MultiLineText, .x = 0, .y = 82, .w = 149, .h = 90, .bound = &loc.SPDEFINITION, .anchors = kStretchXY},
        {.label = "?LOC:INFOSTR", .kind = K::Text, .x = 0, .y = 178, .w = 149, .h = 10, .bound = &loc.INFOSTR, .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom},
    };
    // clang-format on
}

}  // namespace quillon::browser
