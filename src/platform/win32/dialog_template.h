#pragma once

// A window's control table as an in-memory dialog template (DLGTEMPLATEEX) in dialog units: the
// dialog manager then creates the controls in table order (which is the tab order) and sizes
// them in the dialog units of the template's font.

#include "platform/win32/win32_api.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/control_table.h"

namespace quillon::platform::win32 {

// Control n of a table has the id kFirstControlId + n.
inline constexpr int kFirstControlId = 1000;

struct DialogLook {
    std::string_view caption;
    UnitSize size;          // the client area in dialog units
    std::wstring fontFace;  // installed face; the caller falls back to the system's
    int points = 8;
    bool toolWindow = true;  // a small caption and no taskbar button
    bool resizable = false;
    bool topmost = true;
    bool child = false;  // a child window without caption (a page inside another window)
    // Shown as soon as it is made. A modal dialog without it is shown only once its thread's
    // queue is empty, which the main window's 10 ms timer may never let happen.
    bool shownAtOnce = false;
};

// The template, WORD-aligned as DialogBoxIndirectParamW and CreateDialogIndirectParamW want it.
std::vector<WORD> BuildDialogTemplate(const DialogLook& look, const std::vector<Control>& table);

// The control's rectangle in dialog units as the template gives it: natural sizes estimated from
// the text, kFullWidth spanning the window.
RECT DesignedRect(const Control& control, UnitSize window);

// The window class a control of this kind is made of ("Edit", WC_LISTVIEWW ...).
std::wstring_view ControlClass(ControlKind kind);

}  // namespace quillon::platform::win32
