#pragma once

// The main window's design, the same for every window layer: its table of 32 controls, its
// caption and size, the formats of its lists and the groups of controls its rules name.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/object_list.h"
#include "platform/core/control_table.h"

namespace quillon::browser {

inline constexpr std::string_view kMainCaption = "Quillon 1.7";
// The designed size of the window's client area, in dialog units.
inline constexpr UnitSize kMainDesignedSize{149, 187};
// The designed size of every control's font, in points.
inline constexpr int kMainDesignedPoints = 8;

// The window variables that controls show.
struct MainWindowVariables {
    std::uint8_t OBJECTTYPE = kTablesAndViews;  // LOC:OBJECTTYPE
    std::uint8_t TABLEOBJECTS = 1;              // LOC:TABLEOBJECTS
    std::string SPDEFINITION;                   // LOC:SPDEFINITION
    std::string INFOSTR;                        // LOC:INFOSTR, the status line
};

// The table, in control order, bound to `loc`.
std::vector<Control> MainControls(MainWindowVariables& loc);

// The lists' designed formats.
inline constexpr std::string_view kColumnsFormat = "93L(2)|_M@s255@155L(2)|_M@s255@";
inline constexpr std::string_view kObjectsFormat = "1020L(2)|MI@s255@";
inline constexpr std::string_view kTreeFormat = "1020L(2)|MIT@s255@";
inline constexpr int kListLineHeight = 10;

// The five lists whose background follows the keyboard focus, in the order of the window.
inline constexpr std::array<std::string_view, 5> kColouredLists = {
    "?LIST_OBJECTS", "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES",
    "?LIST_TABLE_RELAT"};
// The three trees with their opening and closing keys.
inline constexpr std::array<std::string_view, 3> kTrees = {
    "?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT"};
// The lists whose Enter and double click type a name, a field or a join.
inline constexpr std::array<std::string_view, 3> kTypingLists = {
    "?LIST_OBJECTS", "?LIST_TABLE_COLUMNS", "?LIST_TABLE_RELAT"};
// The controls under the wait cursor while a load runs.
inline constexpr std::array<std::string_view, 6> kLoadingControls = {
    "?LIST_OBJECTS",       "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS",
    "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT",   "?LOC:SPDEFINITION"};

// The pages of the detail sheet and the control each shows; the pages take no room of their own.
struct DetailPage {
    std::string_view page;
    std::string_view control;
};
inline constexpr std::array<DetailPage, 5> kDetailPages = {{
    {"?TABTF", "?LIST_TABLE_COLUMNS"},
    {"?TABTC", "?LIST_CONSTRAINTS"},
    {"?TABTI", "?LIST_TABLE_INDEXES"},
    {"?TABTR", "?LIST_TABLE_RELAT"},
    {"?TABSP", "?LOC:SPDEFINITION"},
}};
inline constexpr std::array<std::string_view, 6> kSheetAndPages = {
    "?SHEETCONTENT", "?TABTF", "?TABTC", "?TABTI", "?TABTR", "?TABSP"};

// The radios of the detail kinds.
inline constexpr std::array<std::string_view, 4> kDetailKindRadios = {
    "?LOC:TABLEOBJECTS:RADIO1", "?LOC:TABLEOBJECTS:RADIO2", "?LOC:TABLEOBJECTS:RADIO3",
    "?LOC:TABLEOBJECTS:RADIO4"};
// The toolbar's controls, hidden together in a very low window.
inline constexpr std::array<std::string_view, 11> kToolbarControls = {"?IMAGETBR",
                                                                      "?PANEL1:2",
                                                                      "?PANEL1:3",
                                                                      "?PANEL1:4",
                                                                      "?BUTTONEXIT",
                                                                      "?LOC:OBJECTTYPE:RADIO1",
                                                                      "?LOC:OBJECTTYPE:RADIO3",
                                                                      "?BUTTONRECONNECT",
                                                                      "?BUTTONPREFERENCES",
                                                                      "?BUTTONHELP",
                                                                      "?PANELBTMTOOOLBAR"};

}  // namespace quillon::browser
