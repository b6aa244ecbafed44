/*
 * Runs the program's modal dialogs from an in-memory template built from a control table, and
 * routes their messages. Run installs a message-filter hook for the help keys and records the
 * running frame in a thread-local slot, then shows the template with DialogBoxIndirectParamW.
 * Procedure finds the frame through DWLP_USER and passes each message to Handle. Handle gives the
 * subclass's Message, then the form's drawing, then the frame's own cases their turn. The window
 * position is restored on WM_INITDIALOG and saved on Accept or Reject, and also after every move
 * when the design asks for it.
 */
#include "platform/win32/win32_dialog_frame.h"

#include <commctrl.h>

#include "platform/core/window_handle.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/win32_placed_window.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"
#include "settings/window_position.h"

namespace quillon::platform::win32 {

namespace {

constexpr wchar_t kSystemDialogFace[] = L"MS Shell Dlg";

// The frame of the dialog the keyboard filter serves: dialogs are modal, one at a time per
// thread, and an inner one restores the outer one's when it ends.
thread_local Win32DialogFrame* currentFrame = nullptr;

// EnumFontFamiliesExW calls this for each matching face. Setting the flag and returning 0 stops
// the enumeration at the first match.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

std::wstring InstalledFaceOr(std::string_view face) {
    std::wstring wide = WideFromUtf8(face);
    // An empty face, or one too long for LF_FACESIZE with its terminator, falls back to the system
    // face at once.
    if (wide.empty() || wide.size() >= LF_FACESIZE) {
        return kSystemDialogFace;
    }
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The zeroed LOGFONTW terminates the copied name.
    wide.copy(wanted.lfFaceName, wide.size());
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found ? wide : std::wstring(kSystemDialogFace);
}

Win32DialogFrame::Win32DialogFrame(const dialogs::DialogDesign& design,
                                   dialogs::DialogServices& services,
                                   std::vector<quillon::Control> table, std::string_view fontFace)
    : design_(design), services_(services), form_(table, design.size) {
    template_ = BuildDialogTemplate({.caption = design.caption,
                                     .size = design.size,
                                     .fontFace = InstalledFaceOr(fontFace),
                                     .points = kDesignedPoints,
                                     .toolWindow = design.toolLook,
                                     .resizable = design.resizable,
                                     .shownAtOnce = true},
                                    table);
}

int Win32DialogFrame::Run(HWND owner) {
    // The common control classes are registered once per process, before the first dialog is
    // created.
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX classes{
            sizeof(INITCOMMONCONTROLSEX),
            ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    static_cast<void>(commonControls);
    // The outer frame is put back after this dialog ends. That way a nested dialog hands the help
    // keys back to the one that opened it.
    Win32DialogFrame* outer = currentFrame;
    currentFrame = this;
    HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(template_.data()), owner,
        Procedure, reinterpret_cast<LPARAM>(this));
    if (filter != nullptr) {
        UnhookWindowsHookEx(filter);
    }
    currentFrame = outer;
    // Only EndDialog with 1 counts as accepted. Reject's 0 and the -1 of a failed
    // DialogBoxIndirectParamW both give 0.
    return result == 1 ? 1 : 0;
}

void Win32DialogFrame::Accept() {
    SavePosition();
    EndDialog(Window(), 1);
}

void Win32DialogFrame::Reject() {
    SavePosition();
    EndDialog(Window(), 0);
}

void Win32DialogFrame::SetDefaultButton(std::string_view label) {
    if (HWND button = Control(label)) {
        SendMessageW(Window(), DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(button)), 0);
    }
}

void Win32DialogFrame::SetCaption(std::string_view caption) {
    SetWindowTextW(Window(), WideFromUtf8(caption).c_str());
}

bool Win32DialogFrame::Message(UINT, WPARAM, LPARAM, INT_PTR&) {
    return false;
}

void Win32DialogFrame::ShowHelp() {
    services_.help.ShowContents(HandleOf(Window()));
}

// F1 and F12 show the help, whichever control has the focus.
LRESULT CALLBACK Win32DialogFrame::KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && currentFrame != nullptr && message->message == WM_KEYDOWN &&
        (message->wParam == VK_F1 || message->wParam == VK_F12)) {
        currentFrame->ShowHelp();
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR CALLBACK Win32DialogFrame::Procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // The lParam of WM_INITDIALOG is the frame passed to DialogBoxIndirectParamW. Storing it first
    // lets every later message find the frame. Messages that come earlier find none and return
    // FALSE.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* frame = reinterpret_cast<Win32DialogFrame*>(GetWindowLongPtrW(window, DWLP_USER));
    if (frame == nullptr) {
        return FALSE;
    }
    if (message == WM_INITDIALOG) {
        // The form collects its control handles here, before Handle runs the frame's own
        // WM_INITDIALOG steps.
        frame->form_.Attach(window);
    }
    return frame->Handle(message, wParam, lParam);
}

INT_PTR Win32DialogFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = 0;
    // A dialog procedure returns a handled message's result through DWLP_MSGRESULT. WM_INITDIALOG
    // always skips the subclass, so placement and Opened always run.
    if (message != WM_INITDIALOG && Message(message, wParam, lParam, result)) {
        SetWindowLongPtrW(Window(), DWLP_MSGRESULT, result);
        return TRUE;
    }
    if (const auto drawn = form_.DrawingMessage(message, wParam, lParam)) {
        return *drawn;
    }
    switch (message) {
        case WM_INITDIALOG: {
            Win32PlacedWindow placed(Window());
            // placing_ keeps the WM_MOVE and WM_SIZE caused by restoring the position from being
            // saved by PositionChanged.
            placing_ = true;
            settings::RestoreWindowPosition(services_.ini, design_.iniSection, placed);
            placing_ = false;
            opened_ = true;
            // FALSE from WM_INITDIALOG tells the dialog manager that Opened has already set the
            // focus.
            return Opened() ? FALSE : TRUE;
        }
        case WM_SHOWWINDOW:
            // Only the first showing is reported, however often the window is shown again.
            if (wParam != FALSE && !shownReported_) {
                shownReported_ = true;
                if (services_.windowShown) {
                    services_.windowShown(reinterpret_cast<WindowId>(Window()));
                }
            }
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
                Reject();  // Escape, or the caption's close button
                return TRUE;
            }
            if (const auto report = form_.Command(wParam, lParam)) {
                React(report->label, report->event);
                return TRUE;
            }
            return FALSE;
        case WM_HELP:
            ShowHelp();
            return TRUE;
        case WM_SIZE:
            // Anchored controls follow the new client size before the position is considered for
            // saving.
            form_.Layout();
            PositionChanged();
            return FALSE;
        case WM_MOVE:
            PositionChanged();
            return FALSE;
        default:
            return FALSE;
    }
}

// Before WM_INITDIALOG has run, there is no placed window to save.
void Win32DialogFrame::SavePosition() {
    if (!opened_) {
        return;
    }
    Win32PlacedWindow placed(Window());
    settings::SaveWindowPosition(services_.ini, design_.iniSection, placed);
}

void Win32DialogFrame::PositionChanged() {
    // Nothing is saved while a placement is in progress, before the dialog has opened, or while it
    // is hidden.
    if (!design_.savesEveryMove || placing_ || !opened_ || !IsWindowVisible(Window())) {
        return;
    }
    Win32PlacedWindow placed(Window());
    // Clamping may move the window. The WM_MOVE that this causes must not re-enter this method.
    placing_ = true;
    settings::ClampWindowPosition(placed, services_.negativePositionsAllowed);
    placing_ = false;
    SavePosition();
}

}  // namespace quillon::platform::win32
