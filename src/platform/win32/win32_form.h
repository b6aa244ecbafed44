#pragma once

// The controls the dialog manager made from a control table (dialog_template.h), bound to the
// table's variables: Display copies the variables into the controls, the user's edits go back
// into them at once, and anchors keep the controls placed when the window changes size.

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/control_table.h"

namespace quillon::platform::win32 {

struct ControlReport {
    std::string_view label;
    ControlEvent event = ControlEvent::Accepted;
};

class Win32Form {
public:
    Win32Form(std::vector<Control> table, UnitSize designSize);
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;
    ~Win32Form();

    // Takes the window's controls once the dialog manager has made them (WM_INITDIALOG).
    void Attach(HWND window);
    HWND Window() const { return window_; }

    // The control with this label; null when there is none.
    HWND Find(std::string_view label) const;
    // The label of the control with this id; empty for none.
    std::string_view LabelOf(int id) const;
    const std::vector<Control>& Table() const { return table_; }

    // Copies every bound variable into its control.
    void Display();
    // WM_COMMAND from a control: copies an edit back into its variable, and reports pressed
    // buttons, clicked regions and toggled check boxes.
    std::optional<ControlReport> Command(WPARAM wParam, LPARAM lParam);
    // Places every control for the window's present client size, by its anchors (WM_SIZE).
    void Layout();

    // Fills a ColourBox with a 0x00BBGGRR colour; -1 leaves it without fill.
    void SetBoxColour(std::string_view label, std::int32_t bgr);
    // The drawing messages of the form's controls (WM_CTLCOLORSTATIC: colour boxes and read-only
    // entries; WM_DRAWITEM: pictures): the dialog procedure's result, or nothing when the
    // dialog's own handling serves.
    std::optional<INT_PTR> DrawingMessage(UINT message, WPARAM wParam, LPARAM lParam) const;

    // A rectangle in dialog units as pixels of this window, and back.
    RECT ToPixels(RECT units) const;
    RECT ToUnits(RECT pixels) const;
    // The control's present rectangle in the window's client area, in dialog units.
    RECT PlacedRect(std::string_view label) const;
    // The window's present client size in dialog units.
    UnitSize PresentSize() const;
    // Places a control at a rectangle in dialog units of the present window.
    void Place(std::string_view label, RECT units);
    // Later changes of the window's size move and stretch the controls from where they are now.
    void TakePresentAsReference();
    // Gives every control the face at `points`; the layout stays in the dialog units of the
    // window's own font.
    void ApplyFace(std::string_view face, int points);

private:
    struct Built {
        Control spec;
        HWND control = nullptr;
        RECT reference{};  // dialog units, in a window of referenceSize_
        std::int32_t colour = -1;
        HBRUSH brush = nullptr;
        HANDLE picture = nullptr;  // an icon or a bitmap made for the control
    };
    const Built* FindBuilt(std::string_view label) const;
    HBRUSH StaticBrush(HWND control, HDC dc) const;
    bool DrawItem(const DRAWITEMSTRUCT& item) const;
    void SetPicture(Built& built);
    void FitToText(Built& built);
    void AddTip(const Built& built);

    std::vector<Control> table_;
    std::vector<Built> controls_;
    UnitSize designSize_;
    UnitSize referenceSize_;
    HWND window_ = nullptr;
    bool displaying_ = false;  // Display's own changes are no edits of the user
    HWND tips_ = nullptr;      // the tool tips of the controls that have one
    HFONT face_ = nullptr;     // the face ApplyFace gave, owned
};

}  // namespace quillon::platform::win32
