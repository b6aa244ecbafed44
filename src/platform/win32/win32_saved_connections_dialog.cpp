/*
 * Runs the saved-connections dialog over a SavedConnectionsWindowLogic. Every event (a button, a
 * double-click, a change of selection, or a typed character) goes to the logic, then AfterEvent,
 * then Display, which brings the list and buttons in line with the logic. The logic's highlighted
 * row is 1-based, with 0 for none. The displaying_ flag keeps the list's own change notices during
 * Display from being fed back to the logic.
 */
#include "platform/win32/win32_api.h"

#include "dialogs/dialog_tables.h"
#include "dialogs/saved_connections_window.h"
#include "platform/win32/win32_dialog_frame.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

namespace {

// The list of saved connections, with Select and Delete connection below it.
class SavedConnectionsDialog final : public Win32DialogFrame {
public:
    // The dialog's font face is passed in by the caller.
    SavedConnectionsDialog(dialogs::SavedConnectionsWindowLogic& logic,
                           dialogs::DialogServices& services, std::string_view fontFace)
        : Win32DialogFrame(dialogs::SavedConnectionsDesign(), services,
                           dialogs::SavedConnectionsControls(), fontFace),
          logic_(logic) {}

private:
    bool Opened() override {
        // The list gets one column as wide as its client area, so each row shows only its
        // description.
        list_ = Control("?LIST");
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        RECT client{};
        GetClientRect(list_, &client);
        column.cx = client.right;
        ListView_InsertColumn(list_, 0, &column);
        // Type-ahead goes by the server's first letter, not by the list's own search.
        SetWindowSubclass(list_, ListKeys, 0, reinterpret_cast<DWORD_PTR>(this));
        Display();
        SetFocus(list_);
        return true;
    }

    void Display() {
        displaying_ = true;
        // The rows are rebuilt only when their count differs from the logic's, as after a delete.
        if (ListView_GetItemCount(list_) != logic_.rows.Records()) {
            ListView_DeleteAllItems(list_);
            for (int position = 1; position <= logic_.rows.Records(); ++position) {
                std::wstring text = WideFromUtf8(logic_.rows.At(position)->CONNDESC);
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = position - 1;
                item.pszText = text.data();
                ListView_InsertItem(list_, &item);
            }
        }
        const int selected = ListView_GetNextItem(list_, -1, LVNI_SELECTED) + 1;
        // Highlighted 0 clears any selection. Otherwise the highlighted row is selected and
        // scrolled into view unless it is already the selected one.
        if (logic_.highlighted == 0 && selected != 0) {
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        } else if (logic_.highlighted != 0 && selected != logic_.highlighted) {
            ListView_SetItemState(list_, logic_.highlighted - 1, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list_, logic_.highlighted - 1, FALSE);
        }
        // Select needs rows as well as enabled buttons, and only then becomes the default button.
        const bool canSelect = logic_.ButtonsEnabled() && !logic_.rows.IsEmpty();
        EnableWindow(Control("?SELECT"), canSelect ? TRUE : FALSE);
        if (canSelect) {
            SetDefaultButton("?SELECT");
        }
        EnableWindow(Control("?BUTTONDELETE"), logic_.ButtonsEnabled() ? TRUE : FALSE);
        displaying_ = false;
    }

    void React(std::string_view label, ControlEvent) override {
        if (label == "?SELECT") {
            // A select the logic refuses falls through, like Delete, to AfterEvent and a redraw.
            if (logic_.Select()) {
                Accept();
                return;
            }
        } else if (label == "?BUTTONDELETE") {
            logic_.Delete();
        }
        logic_.AfterEvent();
        Display();
    }

    bool Message(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) override {
        if (message != WM_NOTIFY) {
            return false;
        }
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != list_) {
            return false;
        }
        // Only a row becoming selected counts. Deselecting, and changes made by Display itself,
        // leave the logic alone.
        if (header->code == LVN_ITEMCHANGED && !displaying_) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uNewState & LVIS_SELECTED) != 0) {
                logic_.highlighted = change->iItem + 1;
                logic_.AfterEvent();
                Display();
            }
        } else if (header->code == NM_DBLCLK && logic_.ButtonsEnabled()) {
            React("?SELECT", ControlEvent::Accepted);
        }
        result = 0;
        // Only a double-click is reported as handled; every other notice goes on to the frame's
        // default handling.
        return header->code == NM_DBLCLK;
    }

    static LRESULT CALLBACK ListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<SavedConnectionsDialog*>(data);
        // Printable characters typed without Ctrl go to the logic's type-ahead and are swallowed,
        // so the list's own incremental search never sees them.
        if (message == WM_CHAR && wParam >= 0x20 && (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
            self->logic_.TypeCharacter(static_cast<char32_t>(wParam));
            self->logic_.AfterEvent();
            self->Display();
            return 0;
        }
        if (message == WM_NCDESTROY) {
            // The subclass removes itself as the list is destroyed.
            RemoveWindowSubclass(list, ListKeys, 0);
        }
        return DefSubclassProc(list, message, wParam, lParam);
    }

    dialogs::SavedConnectionsWindowLogic& logic_;
    HWND list_ = nullptr;
    bool displaying_ = false;
};

}  // namespace

// Returns the connections file's buffer only when the dialog run ends with 1; any other result
// gives no record.
std::optional<settings::ConnectionRecord> RunSavedConnectionsWindow(
    settings::DBConnectionsFile& connections, dialogs::DialogServices& services,
    std::string_view fontFace, HWND owner) {
    dialogs::SavedConnectionsWindowLogic logic(connections);
    logic.Open();
    SavedConnectionsDialog dialog(logic, services, fontFace);
    if (dialog.Run(owner) != 1) {
        return std::nullopt;
    }
    return connections.buffer;
}

}  // namespace quillon::platform::win32
