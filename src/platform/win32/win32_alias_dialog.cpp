/*
 * Shows the table alias window as a modal Win32 dialog. RunAliasWindow opens an AliasWindowLogic
 * for the table and wraps it in a dialog frame built from the alias design and control table. It
 * runs the dialog in front of the owner and returns the logic's result. The dialog only passes its
 * three buttons on to the logic and then ends.
 */
#include "dialogs/dialog_tables.h"
#include "platform/win32/win32_dialog_frame.h"
#include "platform/win32/win32_dialogs.h"

namespace quillon::platform::win32 {

namespace {

// One strip with the entry and three icon buttons; Enter in the entry sets the alias.
class AliasDialog final : public Win32DialogFrame {
public:
    AliasDialog(dialogs::AliasWindowLogic& logic, dialogs::DialogServices& services,
                std::string_view fontFace)
        : Win32DialogFrame(dialogs::AliasDesign(), services, dialogs::AliasControls(logic),
                           fontFace),
          logic_(logic) {}

private:
    // Runs from WM_INITDIALOG before the window is shown. Returning true tells the frame that the
    // focus was set here.
    bool Opened() override {
        SetCaption(logic_.Title());
        // Fills the controls from their bound values before the dialog appears.
        form().Display();
        SetDefaultButton("?BUTTONOK");
        SetFocus(Control("?LOC:ALIASNAME"));
        return true;
    }

    // OK and Clear both change the alias through the logic and then accept. Cancel rejects without
    // touching the logic.
    void React(std::string_view label, ControlEvent) override {
        if (label == "?BUTTONOK") {
            logic_.SetAlias();
            Accept();
        } else if (label == "?BUTTONCLEAR") {
            logic_.ClearAlias();
            Accept();
        } else if (label == "?BUTTONCANCEL") {
            Reject();
        }
    }

    dialogs::AliasWindowLogic& logic_;
};

}  // namespace

std::int32_t RunAliasWindow(settings::TablesAliasesFile& aliases, dialogs::AliasedTable table,
                            dialogs::DialogServices& services, std::string_view fontFace,
                            HWND owner) {
    dialogs::AliasWindowLogic logic(aliases, std::move(table));
    logic.Open();
    AliasDialog dialog(logic, services, fontFace);
    dialog.Run(owner);
    return logic.result;
}

}  // namespace quillon::platform::win32
