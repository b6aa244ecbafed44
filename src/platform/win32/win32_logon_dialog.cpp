/*
 * Runs the connect dialog, a Win32DialogFrame built from the logon design with controls bound to a
 * LogonWindowLogic. The dialog also serves as the logic's view for status text and the wait
 * cursor. RunLogonWindow opens the logic before building the dialog, so the first display shows
 * its state. Each control event goes to React, which hands OK to the logic, closes on Cancel, or
 * opens the saved connections window, and then displays again.
 */
#include "dialogs/dialog_tables.h"
#include "platform/win32/win32_dialog_frame.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

namespace {

// The connect window: server, database, user name and password, and the saved connections.
class LogonDialog final : public Win32DialogFrame, public db::LogonView {
public:
    LogonDialog(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                dialogs::DialogServices& services, std::string_view fontFace)
        : Win32DialogFrame(dialogs::LogonDesign(), services, dialogs::LogonControls(logic),
                           fontFace),
          logic_(logic),
          connections_(connections),
          services_(services),
          fontFace_(fontFace) {}

    void ShowStatus(std::string_view text) override {
        if (HWND status = Control("?LOC:STATUSINFO")) {
            SetWindowTextW(status, WideFromUtf8(text).c_str());
            UpdateWindow(status);  // the test connection holds the window's thread
        }
    }

    void SetWaitCursor(bool on) override {
        SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW));
    }

private:
    bool Opened() override {
        SetDefaultButton("?BUTTONOK");
        Display();
        if (HWND first = Control(logic_.InitialFocus())) {
            SetFocus(first);
            // Selecting the whole text means the user's typing replaces it.
            SendMessageW(first, EM_SETSEL, 0, -1);
            return true;
        }
        return false;
    }

    void Display() {
        form().Display();
        for (const std::string_view label : db::kCredentialControls) {
            if (HWND control = Control(label)) {
                // All credential controls follow the logic's single switch on every display.
                EnableWindow(control, logic_.CredentialsEnabled() ? TRUE : FALSE);
            }
        }
    }

    void React(std::string_view label, ControlEvent) override {
        if (label == "?BUTTONOK") {
            // When the logic refuses OK, the dialog stays open and falls through to Display, so
            // whatever the logic changed is shown.
            if (logic_.Ok(*this)) {
                Accept();
                return;
            }
        } else if (label == "?BUTTONCANCEL") {
            Reject();
            return;
        } else if (label == "?BUTTONCONNECTIONS") {
            if (const auto picked =
                    RunSavedConnectionsWindow(connections_, services_, fontFace_, Window())) {
                logic_.Pick(*picked);
            }
        }
        Display();
    }

    db::LogonWindowLogic& logic_;
    settings::DBConnectionsFile& connections_;
    dialogs::DialogServices& services_;
    // This is held as a string so it stays valid after the constructor's string_view argument is
    // gone.
    std::string fontFace_;
};

}  // namespace

int RunLogonWindow(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                   dialogs::DialogServices& services, std::string_view fontFace, HWND owner) {
    logic.Open();
    LogonDialog dialog(logic, connections, services, fontFace);
    return dialog.Run(owner);
}

}  // namespace quillon::platform::win32
