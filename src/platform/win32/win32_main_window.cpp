/*
 * Builds the main window as a modeless dialog from a template of the browser's control table,
 * driven by browser::MainWindowLogic. The constructor makes the logic, then the template and
 * form_, then the dialog. Procedure keeps this from WM_INITDIALOG and hands later messages to
 * Handle, which turns commands, notices, sizing and closing into calls on the logic. Lists and
 * trees become QueueViews over the logic's row queues, and a subclass on the watched controls
 * sends their keys, double clicks and split-bar drags to ControlKey. RunMessageLoop tries
 * window-wide keys, then dialog navigation, before plain dispatch, and kRunPosted messages drain
 * the queue that Post fills.
 */
#include "platform/win32/win32_main_window.h"

#include <algorithm>

#include "browser/main_controls.h"
#include "browser/tree_keys.h"
#include "desktop/window_hook.h"
#include "platform/core/list_format.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/win32_dialog_frame.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_main_frame.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {

namespace {

// Posted to the window: run the tasks of Post.
constexpr UINT kRunPosted = WM_APP + 1;

// Adds kCtrl and kAlt to the virtual key when those keys were down as the message was made (the
// high bit of GetKeyState); Shift is not folded in.
int KeyCodeOf(WPARAM virtualKey) {
    int code = static_cast<int>(virtualKey);
    if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        code += key::kCtrl;
    }
    if ((GetKeyState(VK_MENU) & 0x8000) != 0) {
        code += key::kAlt;
    }
    return code;
}

template <class Values, class Value>
bool Contains(const Values& values, const Value& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

int Win32MainWindowDialogs::LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) {
    // open_ stays raised while the modal window runs; the message loop asks dialogs_.Open() before
    // taking window keys.
    ++open_;
    const int result = RunLogonWindow(logon, services_.dataFiles.DBConnections, services_.dialogs,
                                      services_.globals.GLO_PREFER.FONTNAME, HwndOf(owner));
    --open_;
    return result;
}

void Win32MainWindowDialogs::PreferencesWindow(WindowHandle owner) {
    ++open_;
    RunPreferencesWindow(services_.settings, services_.globals.GLO_REGISTRYKEY, services_.choosers,
                         services_.dialogs, HwndOf(owner));
    --open_;
}

std::int32_t Win32MainWindowDialogs::AliasWindow(const dialogs::AliasedTable& table, WindowHandle) {
    // Without an owner, as a window of its own beside the main window.
    ++open_;
    const std::int32_t result =
        RunAliasWindow(services_.dataFiles.TablesAliases, table, services_.dialogs,
                       services_.globals.GLO_PREFER.FONTNAME, nullptr);
    --open_;
    return result;
}

Win32MainWindow::Win32MainWindow(browser::MainWindowServices& services)
    : services_(services), dialogs_(services) {
    // The logic comes first: the control table needs its Variables, and dialogs_ is already built
    // in the initializer list so it can be handed over here.
    logic_ = std::make_unique<browser::MainWindowLogic>(
        services, static_cast<browser::MainView&>(*this), dialogs_);
    std::vector<Control> table = browser::MainControls(logic_->Variables());
    template_ =
        BuildDialogTemplate({.caption = browser::kMainCaption,
                             .size = browser::kMainDesignedSize,
                             .fontFace = InstalledFaceOr(services.globals.GLO_PREFER.FONTNAME),
                             .points = browser::kMainDesignedPoints,
                             .toolWindow = true,
                             .resizable = true,
                             .topmost = false},
                            table);
    // form_ must exist before CreateDialogIndirectParamW, because WM_INITDIALOG arrives inside
    // that call and Procedure attaches the form there.
    form_ = std::make_unique<Win32Form>(std::move(table), browser::kMainDesignedSize);
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                               reinterpret_cast<const DLGTEMPLATE*>(template_.data()), nullptr,
                               Procedure, reinterpret_cast<LPARAM>(this));
    // If the dialog could not be made, nothing more is set up; RunWin32MainWindow checks Window()
    // and returns 1.
    if (Window() == nullptr) {
        return;
    }
    HandleOf(Window());  // the Win32 window layer serves the desktop rules from now on
    // Lists are bound before the keys are watched and before ControlsBuilt, so the views exist
    // when the logic is told the controls are built.
    BindLists();
    WatchControlKeys();
    // The split bar lies over the object list's last line and takes the mouse there.
    SetWindowPos(form_->Find("?REGIONSPLIT"), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    logic_->ControlsBuilt();
}

Win32MainWindow::~Win32MainWindow() {
    // Views and logic are released before the window is destroyed, which is why Handle checks
    // logic_ on sizing and moving; image lists are freed last, after the controls that show them.
    views_.clear();
    logic_.reset();
    if (Window() != nullptr && IsWindow(Window())) {
        DestroyWindow(Window());
    }
    for (HIMAGELIST icons : iconLists_) {
        ImageList_Destroy(icons);
    }
}

void Win32MainWindow::BindLists() {
    using browser::ObjectRow;
    // text turns a pointer to a row member into a getter that copies that member into a string.
    const auto text = [](auto field) {
        return [field](const auto& row) { return std::string(row.*field); };
    };
    // attach gives the control an image list of 16-pixel icons when names are given, keeps it in
    // iconLists_ for the destructor, and files a QueueView under the label; lists take small
    // images, trees normal ones.
    const auto attach = [this](std::string_view label, QueueView::Kind kind,
                               std::unique_ptr<QueueRowSource> source, int columns,
                               std::vector<std::string_view> icons) {
        HWND view = form_->Find(label);
        if (!icons.empty()) {
            HIMAGELIST list = MakeIconList(icons, 16);
            iconLists_.push_back(list);
            if (kind == QueueView::Kind::List) {
                ListView_SetImageList(view, list, LVSIL_SMALL);
            } else {
                TreeView_SetImageList(view, list, TVSIL_NORMAL);
            }
        }
        views_.emplace(std::string(label),
                       std::make_unique<QueueView>(kind, view, std::move(source), columns));
    };
    auto& details = logic_->Details();
    attach("?LIST_OBJECTS", QueueView::Kind::List,
           std::make_unique<QueueSource<ObjectRow>>(
               logic_->Objects(),
               std::vector<QueueSource<ObjectRow>::Field>{text(&ObjectRow::DESCRIPTION)},
               [](const ObjectRow& row) { return static_cast<int>(row.ICON); }),
           1, {":/icons/table.svg", ":/icons/view.svg", ":/icons/sp.svg"});
    attach("?LIST_TABLE_COLUMNS", QueueView::Kind::List,
           std::make_unique<QueueSource<browser::ColumnDetailRow>>(
               details.TABLE_COLUMNS,
               std::vector<QueueSource<browser::ColumnDetailRow>::Field>{
                   text(&browser::ColumnDetailRow::NAME), text(&browser::ColumnDetailRow::TYPE)}),
           2, {});
    // Trees also hand their source a function giving each row's LEVEL, beside the icon.
    attach("?LIST_CONSTRAINTS", QueueView::Kind::Tree,
           std::make_unique<QueueSource<browser::ConstraintDetailRow>>(
               details.CONSTRAINTS,
               std::vector<QueueSource<browser::ConstraintDetailRow>::Field>{
                   text(&browser::ConstraintDetailRow::NAME)},
               [](const auto& row) { return static_cast<int>(row.ICON); },
               [](const auto& row) { return static_cast<std::int32_t>(row.LEVEL); }),
           1,
           {":/icons/primary_key.svg", ":/icons/unique.svg", ":/icons/foreign_key.svg", "",
            ":/icons/field.svg"});
    attach("?LIST_TABLE_INDEXES", QueueView::Kind::Tree,
           std::make_unique<QueueSource<browser::IndexDetailRow>>(
               details.TABLE_INDEXES,
               std::vector<QueueSource<browser::IndexDetailRow>::Field>{
                   text(&browser::IndexDetailRow::DESCRIPTION)},
               [](const auto& row) { return static_cast<int>(row.ICON); },
               [](const auto& row) { return static_cast<std::int32_t>(row.LEVEL); }),
           1, {":/icons/index.svg", ":/icons/field.svg"});
    attach("?LIST_TABLE_RELAT", QueueView::Kind::Tree,
           std::make_unique<QueueSource<browser::RelationDetailRow>>(
               details.TABLE_RELAT,
               std::vector<QueueSource<browser::RelationDetailRow>::Field>{
                   text(&browser::RelationDetailRow::DESCRIPTION)},
               [](const auto& row) { return static_cast<int>(row.ICON); },
               [](const auto& row) { return static_cast<std::int32_t>(row.LEVEL); }),
           1,
           {":/icons/many_to_one.svg", ":/icons/one_to_many.svg", ":/icons/foreign_key.svg",
            ":/icons/field.svg"});
    // Columns as the formats say; the object list's one column spans the window.
    for (const auto& [label, format] :
         {std::pair{"?LIST_OBJECTS", browser::kObjectsFormat},
          std::pair{"?LIST_TABLE_COLUMNS", browser::kColumnsFormat}}) {
        HWND list = form_->Find(label);
        const auto parsed = platform::window::ListFormat::Parse(format);
        // Without a parsable format one column is made; each starts at 100 pixels only so that it
        // exists, and ApplyListFormat then sets the real widths and fits the last one.
        const int columns = parsed ? static_cast<int>(parsed->columns().size()) : 1;
        for (int column = 0; column < columns; ++column) {
            LVCOLUMNW spec{};
            spec.mask = LVCF_WIDTH;
            spec.cx = 100;
            ListView_InsertColumn(list, column, &spec);
        }
        ApplyListFormat(label, format);
        // Rows are filled once the columns are in place; at() throws if the label was not attached
        // above.
        views_.at(label)->Fill();
    }
}

std::string Win32MainWindow::LabelOf(HWND control) const {
    // Climbs parents to the direct child of the main window, so a control's inner windows report
    // its label; windows outside the main window give an empty string.
    for (HWND walk = control; walk != nullptr && walk != Window(); walk = GetParent(walk)) {
        if (GetParent(walk) == Window()) {
            return std::string(form_->LabelOf(GetDlgCtrlID(walk)));
        }
    }
    return {};
}

QueueView* Win32MainWindow::ViewOf(std::string_view label) {
    const auto found = views_.find(label);
    return found == views_.end() ? nullptr : found->second.get();
}

// The lists' and trees' own keys: Enter and double clicks type names, the tree keys open and
// close rows, Ctrl+Alt+R in the fields list; the split bar's mouse.
void Win32MainWindow::WatchControlKeys() {
    // Typing lists, trees, the columns list and the split bar share one subclass, id 1, with this
    // as its data.
    std::vector<std::string_view> watched(browser::kTypingLists.begin(),
                                          browser::kTypingLists.end());
    watched.insert(watched.end(), browser::kTrees.begin(), browser::kTrees.end());
    watched.push_back("?LIST_TABLE_COLUMNS");
    watched.push_back("?REGIONSPLIT");
    for (const std::string_view label : watched) {
        SetWindowSubclass(form_->Find(label), ControlKeys, 1, reinterpret_cast<DWORD_PTR>(this));
    }
}

LRESULT CALLBACK Win32MainWindow::ControlKeys(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32MainWindow*>(data);
    // The subclass is taken off as the control is destroyed; the message is still handled below.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, ControlKeys, 1);
    }
    LRESULT result = 0;
    if (self->ControlKey(control, message, wParam, result)) {
        return result;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

bool Win32MainWindow::ControlKey(HWND control, UINT message, WPARAM wParam, LRESULT& result) {
    const std::string label = LabelOf(control);
    // Split bar: capture keeps the moves and the release coming while the mouse leaves the bar,
    // and each move becomes the cursor's y in the main client area, in dialog units. Every mouse
    // move is eaten, dragging or not.
    if (label == "?REGIONSPLIT") {
        switch (message) {
            case WM_LBUTTONDOWN:
                SetCapture(control);
                splitting_ = true;
                logic_->SplitPressed();
                return true;
            case WM_MOUSEMOVE:
                if (splitting_) {
                    POINT point{};
                    GetCursorPos(&point);
                    ScreenToClient(Window(), &point);
                    logic_->SplitDragged(form_->ToUnits(RECT{0, point.y, 0, point.y}).top);
                }
                return true;
            case WM_LBUTTONUP:
                if (splitting_) {
                    splitting_ = false;
                    ReleaseCapture();
                    logic_->SplitReleased();
                }
                return true;
            case WM_SETCURSOR:
                // The split bar always shows the up-down sizing cursor.
                SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
                result = TRUE;
                return true;
            default:
                return false;
        }
    }
    const bool typing = Contains(browser::kTypingLists, std::string_view(label));
    const bool tree = Contains(browser::kTrees, std::string_view(label));
    switch (message) {
        case WM_GETDLGCODE:
            // Enter stays with the list instead of pressing the default button.
            result = DLGC_WANTARROWS | DLGC_WANTCHARS | (typing ? DLGC_WANTMESSAGE : 0);
            // Only typing lists claim the message; other watched controls leave the answer to the
            // control's own procedure.
            return typing;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const int code = KeyCodeOf(wParam);
            // Typing lists alert on Enter and Ctrl+Enter, trees on any key in tree_key::kAll, the
            // columns list on Ctrl+Alt+R; every other key reaches the control.
            const bool alert = (typing && (code == key::kEnter || code == key::kCtrlEnter)) ||
                               (tree && Contains(browser::tree_key::kAll, code)) ||
                               (label == "?LIST_TABLE_COLUMNS" && code == key::Ctrl(key::Alt('R')));
            if (alert) {
                logic_->AlertKey(label, code);
                return true;
            }
            return false;
        }
        case WM_LBUTTONDBLCLK:
            if (typing) {
                // The double click is reported as a key code, Ctrl held giving the Ctrl form.
                logic_->AlertKey(label, (GetKeyState(VK_CONTROL) & 0x8000) != 0
                                            ? key::kCtrlMouseLeft2
                                            : key::kMouseLeft2);
                return true;
            }
            return false;
        case WM_SETCURSOR:
            // While SetWaitCursor is on, controls in kLoadingControls show the wait cursor;
            // elsewhere the control's own cursor stays.
            if (waitCursor_ && Contains(browser::kLoadingControls, std::string_view(label))) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                result = TRUE;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool Win32MainWindow::WindowKey(const MSG& message) {
    // Only key presses aimed at the main window or one of its children count.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    if (message.hwnd != Window() && !IsChild(Window(), message.hwnd)) {
        return false;
    }
    const int code = KeyCodeOf(message.wParam);
    // Ours means F1, F12, Alt+A, or a key given to a control in the table; 0 in a control's key
    // means it has none.
    const bool ours = code == key::kF1 || code == key::kF12 || code == key::Alt('A') ||
                      std::any_of(form_->Table().begin(), form_->Table().end(),
                                  [code](const Control& c) { return c.key != 0 && c.key == code; });
    if (!ours) {
        return false;
    }
    // The system still hears of the key: an Alt pressed with another key must not open the
    // system menu of whichever window gets the Alt's release (the alias window, say).
    if (message.message == WM_SYSKEYDOWN) {
        DefWindowProcW(message.hwnd, message.message, message.wParam, message.lParam);
    }
    // F1 and F12 both reach the logic as F12.
    if (code == key::kF1 || code == key::kF12) {
        logic_->AlertKey("", key::kF12);
        return true;
    }
    if (code == key::Alt('A')) {
        logic_->AlertKey("", code);
        return true;
    }
    // The toolbar's keys press their buttons.
    for (const Control& control : form_->Table()) {
        if (control.key != 0 && control.key == code) {
            // BM_CLICK presses the first control whose key matches, as a mouse click would, so its
            // WM_COMMAND follows.
            SendMessageW(form_->Find(control.label), BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

INT_PTR CALLBACK Win32MainWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // this arrives as WM_INITDIALOG's lParam and is kept in DWLP_USER; messages before that
        // find 0 there and get FALSE.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    if (message == WM_INITDIALOG) {
        // Returning FALSE here tells the dialog manager not to set its default focus.
        self->form_->Attach(window);
        return FALSE;
    }
    return self->Handle(message, wParam, lParam);
}

INT_PTR Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // The form answers its drawing messages first.
    if (const auto drawn = form_->DrawingMessage(message, wParam, lParam)) {
        return *drawn;
    }
    switch (message) {
        case WM_COMMAND:
            // IDCANCEL with no control handle comes from the Escape key, through IsDialogMessageW.
            if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
                return TRUE;  // Escape does not close the main window
            }
            if (const auto report = form_->Command(wParam, lParam)) {
                logic_->React(report->label, report->event);
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (Notify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
                SetWindowLongPtrW(Window(), DWLP_MSGRESULT, result);
                return TRUE;
            }
            return FALSE;
        }
        case WM_SIZE:
            // After layout the two lists' last columns are refitted to the new width; logic_ is
            // checked because the destructor resets it before destroying the window.
            form_->Layout();
            for (const char* list : {"?LIST_OBJECTS", "?LIST_TABLE_COLUMNS"}) {
                FitLastColumn(form_->Find(list));
            }
            if (logic_) {
                logic_->Sized();
            }
            return FALSE;
        case WM_GETMINMAXINFO: {
            // Rolled up, only the caption remains: the window may be as low as its frame.
            RECT frame{0, 0, 0, 0};
            // AdjustWindowRectEx on an empty rectangle yields just the frame, so its height is the
            // lowest the window may be dragged.
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_STYLE)),
                               FALSE, static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_EXSTYLE)));
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.y = frame.bottom - frame.top;
            return TRUE;
        }
        case WM_MOVE:
            if (logic_) {
                logic_->Moved();
            }
            return FALSE;
        case WM_CLOSE:
            // closed_ makes the close run once: the logic hears of it, later Post calls are
            // dropped, and the window is destroyed.
            if (!closed_) {
                closed_ = true;
                logic_->Closing();
                DestroyWindow(Window());
            }
            return TRUE;
        case WM_DESTROY: {
            // Queued tasks are dropped under the lock, and the quit message ends RunMessageLoop.
            std::lock_guard lock(postedLock_);
            posted_.clear();
            PostQuitMessage(0);
            return FALSE;
        }
        case kRunPosted:
            RunPosted();
            return TRUE;
        default:
            return FALSE;
    }
}

bool Win32MainWindow::Notify(const NMHDR& header, LRESULT& result) {
    const std::string label = LabelOf(header.hwndFrom);
    // Notices from windows outside the main window, or raised by SelectRow's own selecting, are
    // ignored.
    if (label.empty() || selecting_) {
        return false;
    }
    bool chosen = false;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // A list reports a selection only when its selected bit goes from clear to set, so the old
        // row's deselection and other state changes do not count.
        chosen = (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
                 (change.uOldState & LVIS_SELECTED) == 0;
    } else if (header.code == TVN_SELCHANGEDW) {
        chosen = true;
    } else if (header.code == NM_SETFOCUS || header.code == NM_KILLFOCUS) {
        logic_->FocusChanged();
        return false;
    }
    if (chosen) {
        logic_->React(label, ControlEvent::NewSelection);
    }
    result = 0;
    // Always false, so every notice also gets the dialog's default handling.
    return false;
}

void Win32MainWindow::RunPosted() {
    // Tasks are taken one at a time under the lock and run outside it, so a task may Post more,
    // which this same loop then runs; a task that closes the window stops the rest.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(postedLock_);
            if (posted_.empty()) {
                return;
            }
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        if (closed_) {
            return;
        }
    }
}

int Win32MainWindow::RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Window keys come first, but not while a dialog is open or after closing;
        // IsDialogMessageW then gives Tab, arrows and Escape their dialog meaning.
        if (Window() != nullptr && !closed_ && !dialogs_.Open() && WindowKey(message)) {
            continue;
        }
        if (Window() != nullptr && !closed_ && IsDialogMessageW(Window(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // WM_QUIT's wParam carries the exit code, 0 when it came from WM_DESTROY.
    return static_cast<int>(message.wParam);
}

int RunWin32MainWindow(browser::MainWindowServices& services) {
    // A dialogs object of its own serves the log-on before the main window exists; shown goes to
    // LogOnAtStart and then to NoteOwnWindows.
    Win32MainWindowDialogs dialogs(services);
    std::set<WindowId> shown;
    if (!browser::LogOnAtStart(services, dialogs, shown)) {
        return 0;
    }
    Win32MainWindow window(services);
    if (window.Window() == nullptr) {
        // 1 marks a main window that could not be created.
        return 1;
    }
    window.Logic().NoteOwnWindows(shown);
    window.Logic().Open();
    return window.RunMessageLoop();
}

}  // namespace quillon::platform::win32
