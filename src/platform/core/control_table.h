#pragma once

// A window's table of controls, the way the window designs are written down: one row per
// control with its label, kind, text or picture, tip, key, position and size in dialog units,
// and the variable it shows. The table's order is the tab order. Each window layer builds its
// controls from the same table.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/control_events.h"

namespace quillon {

enum class ControlKind {
    Image,          // a picture scaled to the control's rectangle
    Text,           // a line of text; with a bound variable it shows the variable
    Entry,          // a one-line entry
    PasswordEntry,  // an entry whose characters are hidden
    CheckBox,       // values 1 and 0
    Button,         // a push button with a text
    IconButton,     // a flat push button showing only its icon
    Separator,      // a horizontal line
    Band,           // a filled panel (a header band)
    Group,          // a group box drawn around controls that follow it in the table
    Region,         // an invisible area that reports clicks
    ColourBox,      // a box filled with a colour; clicks go through it
    List,           // a list of rows in columns, without tree decoration
    Tree,           // a list drawn as a tree, with connecting lines
    MultiLineText,  // read-only text of several lines
    Option,         // the group of the Radio controls that follow it; bound to their value
    Radio,          // one choice of the Option before it: a radio button, or an icon button
    Sheet,          // a stack of pages that only the program turns; takes no room of its own
    Page,           // a page of the Sheet before it
};

// Which edges of the window a control keeps its distance to when the window changes size.
// Left and right together stretch the control; right alone moves it. Likewise top and bottom.
enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorTopLeft = kAnchorLeft | kAnchorTop,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

// A width of kFullWidth spans the window; 0 for width or height takes the control's natural size.
inline constexpr int kFullWidth = -1;

using BoundVariable = std::variant<std::monostate, std::string*, std::uint8_t*>;

struct Control {
    std::string_view label = {};  // "?LOGON:SERVER"
    ControlKind kind = ControlKind::Text;
    std::string_view text = {};  // caption, or the resource path of a picture or icon
    std::string_view tip = {};   // tool tip
    int key = 0;                 // the key code that presses a button, 0 for none
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Entries, texts and multi-line texts: std::string*; check boxes and options: std::uint8_t*.
    BoundVariable bound = {};
    int maxLength = 0;  // entries: characters, 0 = unlimited
    int value = 0;      // radios: the value their option takes
    unsigned anchors = kAnchorTopLeft;
};

// A size in dialog units.
struct UnitSize {
    int w = 0;
    int h = 0;
    friend bool operator==(const UnitSize&, const UnitSize&) = default;
};

}  // namespace quillon
