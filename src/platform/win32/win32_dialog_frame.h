#pragma once

// The steps every dialog shares on Windows: made from its control table in the preferred font
// face at the designed 8 points, modal, on top of other windows, placed from its INI section
// when it opens and saved there when it closes, F1 and F12 showing the help. A dialog reacts to
// its controls in React; the frame holds no rule of any window.

#include "platform/win32/win32_api.h"

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_design.h"
#include "platform/core/control_table.h"
#include "platform/win32/win32_form.h"

namespace quillon::platform::win32 {

class Win32DialogFrame {
public:
    static constexpr int kDesignedPoints = 8;

    Win32DialogFrame(const dialogs::DialogDesign& design, dialogs::DialogServices& services,
                     std::vector<quillon::Control> table, std::string_view fontFace);
    Win32DialogFrame(const Win32DialogFrame&) = delete;
    Win32DialogFrame& operator=(const Win32DialogFrame&) = delete;
    virtual ~Win32DialogFrame() = default;

    // Shows the dialog modally in front of `owner`: 1 when it was accepted, 0 otherwise.
    int Run(HWND owner);

    HWND Window() const { return form_.Window(); }
    Win32Form& form() { return form_; }
    HWND Control(std::string_view label) const { return form_.Find(label); }
    // Ends the dialog, accepted or not.
    void Accept();
    void Reject();
    // The control that Enter presses.
    void SetDefaultButton(std::string_view label);
    void SetCaption(std::string_view caption);

protected:
    // The window exists and is placed, not yet shown: give the first control the focus here
    // (return true after SetFocus).
    virtual bool Opened() { return false; }
    virtual void React(std::string_view label, ControlEvent event) = 0;
    // Messages a dialog handles itself (list notifications); true when handled.
    virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowHelp();
    void SavePosition();
    void PositionChanged();

    dialogs::DialogDesign design_;
    dialogs::DialogServices& services_;
    std::vector<WORD> template_;
    Win32Form form_;
    bool opened_ = false;
    bool placing_ = false;
    bool shownReported_ = false;
};

// The face if it is installed, otherwise the system's dialog face.
std::wstring InstalledFaceOr(std::string_view face);

}  // namespace quillon::platform::win32
