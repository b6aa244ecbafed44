/*
 * Holds the designs and control tables of four dialogs. A design gives the caption, the client
 * size in dialog units and the INI section. Each control gives its label, kind, and position and
 * size in the same units. Entries and check boxes are bound to fields of the dialog's logic
 * object, so a table keeps pointers into it, and the logic must outlive the dialog built from it.
 */
#include "dialogs/dialog_tables.h"

#include "settings/window_position.h"

namespace quillon::dialogs {

// A 158 by 16 strip; its tool look and fixed size come from the defaults.
DialogDesign AliasDesign() {
    return {
        .caption = kAliasCaption, .size = {158, 16}, .iniSection = settings::kSectionAliasWindow};
}

// Of the four designs here, the only one with a normal caption and a taskbar button, and the only
// one that clamps and saves its position after every move.
DialogDesign LogonDesign() {
    return {.caption = db::kLogonWindowCaption,
            .size = {250, 167},
            .iniSection = settings::kSectionLogonWindow,
            .toolLook = false,
            .savesEveryMove = true};
}

// Fixed size and tool look come from the defaults; OK and Cancel end at x 151 and 199, within the
// width of 201.
DialogDesign PreferencesDesign() {
    return {.caption = kPreferencesCaption,
            .size = {201, 209},
            .iniSection = settings::kSectionPreferencesWindow};
}

// The only resizable design here; its controls follow the window through their anchors.
DialogDesign SavedConnectionsDesign() {
    return {.caption = kSavedConnectionsCaption,
            .size = {223, 147},
            .iniSection = settings::kSectionSavedConnectionsWindow,
            .resizable = true};
}

// The entry is bound to logic.ALIASNAME, the field Open fills and SetAlias stores. The three icon
// buttons stand 14 units apart from x 114, and the last ends at 156, within the width of 158. The
// alias window's React matches ?BUTTONOK, ?BUTTONCLEAR and ?BUTTONCANCEL given here.
std::vector<Control> AliasControls(AliasWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?LOC:ALIASNAME", .kind = K::Entry, .x = 40, .y = 2, .w = 72, .h = 12, .bound = &logic.ALIASNAME, .maxLength = 255},
        {.label = "?BUTTONOK", .kind = K::IconButton, .text = ":/icons/small_ok.svg", .tip = "Set alias", .x = 114, .y = 2, .w = 14, .h = 12},
        {.label = "?BUTTONCANCEL", .kind = K::IconButton, .text = ":/icons/small_cancel.svg", .tip = "Close window", .x = 128, .y = 2, .w = 14, .h = 12},
        {.label = "?BUTTONCLEAR", .kind = K::IconButton, .text = ":/icons/small_clear.svg", .tip = "Clear alias and exit", .x = 142, .y = 2, .w = 14, .h = 12},
        {.label = "?STRING1", .kind = K::Text, .text = "Table alias", .x = 2, .y = 3},
    };
    // clang-format on
}

// Images and the status strip fill the top 72 units. Entry rows start below them at 76 and stand
// 14 units apart, with the check boxes at 132. The password is bound to logic.password, while the
// other entries are bound to fields of logic.logon. OK and Cancel end at 197 and 245, within the
// width of 250.
std::vector<Control> LogonControls(db::LogonWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?IMAGEBACK", .kind = K::Image, .text = ":/pictures/connect_back.svg", .x = 0, .y = 0, .w = kFullWidth, .h = 60},
        {.label = "?IMAGEKEYS", .kind = K::Image, .text = ":/pictures/connect_keys.svg", .x = 190, .y = 0, .w = 60, .h = 60},
        {.label = "?IMAGESTATUS", .kind = K::Image, .text = ":/pictures/connect_status.svg", .x = 0, .y = 60, .w = kFullWidth, .h = 12},
        {.label = "?LOC:STATUSINFO", .kind = K::Text, .x = 122, .y = 62, .w = 120, .h = 9, .bound = &logic.statusInfo},
        {.label = "?STRING1", .kind = K::Text, .text = "User name", .x = 2, .y = 105},
        {.label = "?STRING2", .kind = K::Text, .text = "Password", .x = 2, .y = 119},
        {.label = "?LOGON:SERVER", .kind = K::Entry, .x = 48, .y = 76, .w = 197, .h = 12, .bound = &logic.logon.SERVER, .maxLength = 255},
        {.label = "?LOGON:DATABASE", .kind = K::Entry, .x = 48, .y = 90, .w = 197, .h = 12, .bound = &logic.logon.DATABASE, .maxLength = 255},
        {.label = "?LOGON:USERNAME", .kind = K::Entry, .x = 48, .y = 104, .w = 197, .h = 12, .bound = &logic.logon.USERNAME, .maxLength = 255},
        {.label = "?LOGON:PASSWORD", .kind = K::PasswordEntry, .x = 48, .y = 118, .w = 197, .h = 12, .bound = &logic.password, .maxLength = 255},
        {.label = "?LOGON:USETRUSTEDCONNECTION", .kind = K::CheckBox, .text = "use trusted connection", .x = 48, .y = 132, .bound = &logic.logon.USETRUSTEDCONNECTION},
        {.label = "?LOGON:SAVECONNECTION", .kind = K::CheckBox, .text = "save connection", .x = 177, .y = 132, .bound = &logic.logon.SAVECONNECTION},
        {.label = "?PANEL1", .kind = K::Separator, .x = 0, .y = 144, .w = kFullWidth, .h = 1},
        {.label = "?STRING3", .kind = K::Text, .text = "Server", .x = 2, .y = 77},
        {.label = "?STRING3:2", .kind = K::Text, .text = "Database", .x = 2, .y = 91},
        {.label = "?BUTTONOK", .kind = K::Button, .text = "OK", .x = 152, .y = 150, .w = 45, .h = 14},
        {.label = "?BUTTONCANCEL", .kind = K::Button, .text = "Cancel", .x = 200, .y = 150, .w = 45, .h = 14},
        {.label = "?BUTTONCONNECTIONS", .kind = K::Button, .text = "...", .tip = "Saved connections", .x = 34, .y = 76, .w = 12, .h = 12},
    };
    // clang-format on
}

// The region spans 72 to 103 across and 90 to 106 down, enclosing ?BOX at 74 to 100 and 92 to 106.
// ?LOC:ASCLAUSE takes at most 20 characters, while the other entries take 255.
std::vector<Control> PreferencesControls(PreferencesWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?REGION1", .kind = K::Region, .x = 72, .y = 90, .w = 31, .h = 16},
        {.label = "?PANEL2", .kind = K::Separator, .x = 0, .y = 190, .w = kFullWidth, .h = 1},
        {.label = "?PANEL1", .kind = K::Band, .x = 0, .y = 0, .w = kFullWidth, .h = 28},
        {.label = "?IMAGE1", .kind = K::Image, .text = ":/icons/preferences.svg", .x = 2, .y = 2, .w = 27, .h = 24},
        {.label = "?STRING3", .kind = K::Text, .text = "Program preferences...", .x = 34, .y = 10},
        {.label = "?GROUP1", .kind = K::Group, .text = "Hot keys", .x = 4, .y = 32, .w = 193, .h = 46},
        {.label = "?STRING1", .kind = K::Text, .text = "Bring to front/back", .x = 10, .y = 44},
        {.label = "?LOC:HOTKEY", .kind = K::Entry, .x = 96, .y = 44, .w = 91, .h = 12, .bound = &logic.HOTKEY, .maxLength = 255},
        {.label = "?STRING1:2", .kind = K::Text, .text = "Roll up/down", .x = 10, .y = 58},
        {.label = "?LOC:HOTKEY_ROLL", .kind = K::Entry, .x = 96, .y = 58, .w = 91, .h = 12, .bound = &logic.HOTKEY_ROLL, .maxLength = 255},
        {.label = "?GROUP2", .kind = K::Group, .text = "Color and font", .x = 4, .y = 80, .w = 193, .h = 56},
        {.label = "?STRING2", .kind = K::Text, .text = "Active list color", .x = 10, .y = 94},
        {.label = "?BOX", .kind = K::ColourBox, .x = 74, .y = 92, .w = 26, .h = 14},
        {.label = "?BUTTONDEFAULTCOLOR", .kind = K::Button, .text = "Default", .x = 106, .y = 92, .w = 40, .h = 14},
        {.label = "?BUTTONNONECOLOR", .kind = K::Button, .text = "No color", .x = 148, .y = 92, .w = 40, .h = 14},
        {.label = "?BUTTONFONT", .kind = K::Button, .text = "Set font", .x = 10, .y = 114, .w = 178, .h = 14},
        {.label = "?GROUP3", .kind = K::Group, .text = "Other", .x = 4, .y = 138, .w = 193, .h = 46},
        {.label = "?STRING4", .kind = K::Text, .text = "[AS] clause (alias)", .x = 10, .y = 151},
        {.label = "?LOC:ASCLAUSE", .kind = K::Entry, .x = 96, .y = 150, .w = 21, .h = 12, .bound = &logic.ASCLAUSE, .maxLength = 20},
        {.label = "?LOC:ALWAYSINTOP", .kind = K::CheckBox, .text = "stay always on top", .x = 96, .y = 167, .h = 10, .bound = &logic.ALWAYSINTOP},
        {.label = "?BUTTONOK", .kind = K::Button, .text = "OK", .tip = "Save preferences", .x = 106, .y = 194, .w = 45, .h = 14},
        {.label = "?BUTTONCANCEL", .kind = K::Button, .text = "Cancel", .tip = "Close window", .x = 154, .y = 194, .w = 45, .h = 14},
    };
    // clang-format on
}

// The list fills the whole width and rows 0 to 129, and is anchored on all sides so it grows with
// the window. Select stays at the bottom left. Delete stays at the bottom right, ending two units
// from the edge.
std::vector<Control> SavedConnectionsControls() {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?LIST", .kind = K::List, .x = 0, .y = 0, .w = 223, .h = 129, .anchors = kAnchorAll},
        {.label = "?SELECT", .kind = K::Button, .text = "Select", .x = 2, .y = 132, .w = 45, .h = 14, .anchors = kAnchorLeft | kAnchorBottom},
        {.label = "?BUTTONDELETE", .kind = K::Button, .text = "Delete connection", .x = 146, .y = 132, .w = 75, .h = 14, .anchors = kAnchorRight | kAnchorBottom},
    };
    // clang-format on
}

}  // namespace quillon::dialogs
