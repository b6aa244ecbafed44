// What the main window's logic asks of the window on screen, done with Win32.

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <cstdlib>

#include "browser/main_controls.h"
#include "platform/core/choosers.h"
#include "platform/core/list_format.h"
#include "platform/win32/win32_main_frame.h"
#include "platform/win32/win32_placed_window.h"
#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {

namespace {

// Posted to the window: run the tasks of Post (as in win32_main_window.cpp).
constexpr UINT kRunPosted = WM_APP + 1;

// A list of the main window as the type-ahead locator sees it: no locator control.
class Win32LocatedList final : public LocatedList {
public:
    // Keeps the list's handle and the two callbacks handed in by LocatedListOf; the locator
    // reaches the main window only through them.
    Win32LocatedList(HWND list, std::function<void(int)> selectPosted,
                     std::function<void()> letEventsRun)
        : list_(list),
          selectPosted_(std::move(selectPosted)),
          letEventsRun_(std::move(letEventsRun)) {}

    WindowHandle List() const override { return HandleOf(list_); }
    // Lets the locator learn that the list has been destroyed, since list_ is a plain handle that
    // is never cleared.
    bool Exists() const override { return IsWindow(list_) != FALSE; }
    void SelectPosted(int position) override { selectPosted_(position); }
    void LetEventsRun() override { letEventsRun_(); }
    // With no locator control, typed text is shown nowhere, and the accept callback is dropped, so
    // it is never called.
    void ShowTyped(std::string_view) override {}
    void OnLocatorAccepted(std::function<void(std::string)>) override {}

private:
    HWND list_;
    std::function<void(int)> selectPosted_;
    std::function<void()> letEventsRun_;
};

}  // namespace

WindowHandle Win32MainWindow::Handle() {
    return HandleOf(Window());
}

// 0 stands for no window when the dialog could not be created.
WindowId Win32MainWindow::DesktopWindow() {
    return Window() != nullptr ? IdOf(Window()) : 0;
}

// EnumThreadWindows walks the top-level windows of the calling thread; the vector travels through
// the LPARAM, and returning TRUE keeps the walk going to the last window.
std::vector<WindowId> Win32MainWindow::ProgramWindows() {
    std::vector<WindowId> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<WindowId>*>(list)->push_back(IdOf(window));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The z-order is set before showing, so the window appears already topmost or not; the :: prefix
// calls the Win32 function rather than this member.
void Win32MainWindow::ShowWindow(bool onTop) {
    SetWindowPos(Window(), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    ::ShowWindow(Window(), SW_SHOW);
}

void Win32MainWindow::PutOnTop() {
    // A hidden window is left alone; SWP_NOACTIVATE raises it above other windows without moving
    // the focus.
    if (IsWindowVisible(Window())) {
        SetWindowPos(Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Win32MainWindow::PostClose() {
    PostMessageW(Window(), WM_CLOSE, 0, 0);
}

// Tasks queue under postedLock_ because RunPosted pops them under the same lock; once WM_CLOSE has
// set closed_, new tasks are dropped. Each call posts one message, but the first message drains
// the whole queue, so later ones find it empty.
void Win32MainWindow::Post(std::function<void()> task) {
    {
        std::lock_guard lock(postedLock_);
        if (closed_) {
            return;
        }
        posted_.push_back(std::move(task));
    }
    // Once the window is gone the message goes nowhere, and its tasks with it.
    PostMessageW(Window(), kRunPosted, 0, 0);
}

// With waitForMore the thread first sleeps until one of the watched kinds of message is queued, so
// the drain below has something to run.
void Win32MainWindow::LetEventsRun(bool waitForMore) {
    if (waitForMore) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE,
                                  QS_POSTMESSAGE | QS_TIMER | QS_SENDMESSAGE | QS_PAINT);
    }
    // Timers, posted messages and painting; no keys and no mouse.
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0,
                        PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE | PM_QS_PAINT)) {
        // A quit taken here is posted again so that RunMessageLoop's GetMessageW still sees it and
        // ends with the same exit code.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32MainWindow::WindowYield::Yield() {
    const DWORD now = GetTickCount();
    // DWORD subtraction stays right when the tick count wraps: last_ 0xFFFFFFFE and now 3 give 5,
    // so events run at most once per 5 ms.
    if (now - last_ >= 5) {
        last_ = now;
        window_.LetEventsRun(false);
    }
}

void Win32MainWindow::EndProgramNow() {
    // std::_Exit ends the process at once, without destructors or atexit handlers.
    std::_Exit(0);
}

void Win32MainWindow::Display() {
    form_->Display();
}

void Win32MainWindow::SetShown(std::string_view control, bool shown) {
    // Unknown labels are ignored; SW_SHOWNA shows the control without activating it.
    if (HWND found = form_->Find(control)) {
        ::ShowWindow(found, shown ? SW_SHOWNA : SW_HIDE);
    }
}

void Win32MainWindow::Focus(std::string_view control) {
    if (HWND found = form_->Find(control)) {
        SetFocus(found);
    }
}

std::string Win32MainWindow::FocusedControl() {
    // Empty when the focus is outside the main window, since LabelOf then finds no child of it.
    return LabelOf(GetFocus());
}

int Win32MainWindow::SelectedPosition(std::string_view list) {
    QueueView* view = ViewOf(list);
    // An unknown list reports position 0.
    return view != nullptr ? view->SelectedPosition() : 0;
}

void Win32MainWindow::SelectRow(std::string_view list, int position) {
    QueueView* view = ViewOf(list);
    if (view == nullptr) {
        return;
    }
    // selecting_ makes Notify ignore the change notices that Select raises, so the logic is not
    // told of a selection it asked for itself; focus moves only when Select returns true.
    selecting_ = true;
    if (view->Select(position)) {
        SetFocus(view->View());
    }
    selecting_ = false;
}

void Win32MainWindow::PostEvent(std::string_view control, ControlEvent event) {
    // The label is copied into the task because the string_view may not outlive this call; React
    // runs later, when RunPosted drains the queue.
    Post([this, label = std::string(control), event] { logic_->React(label, event); });
}

void Win32MainWindow::SetWaitCursor(bool on) {
    // ControlKey reads waitCursor_ when answering the WM_SETCURSOR that the move below brings
    // about.
    waitCursor_ = on;
    POINT point{};
    GetCursorPos(&point);
    SetCursorPos(point.x, point.y);  // the cursor is asked for again at once
}

void Win32MainWindow::SetListColour(std::string_view list, std::int32_t colour) {
    HWND view = form_->Find(list);
    // kNoColour falls back to the system window colour; lists take it for both the background and
    // the text background, so rows match the empty area.
    const COLORREF background =
        colour == kNoColour ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(colour);
    if (QueueView* shown = ViewOf(list); shown != nullptr && !shown->IsTree()) {
        ListView_SetBkColor(view, background);
        ListView_SetTextBkColor(view, background);
    } else {
        // For a tree, -1 returns the control to the system default colour instead of a fixed one.
        TreeView_SetBkColor(view, colour == kNoColour ? static_cast<COLORREF>(-1) : background);
    }
    // Repainting the whole control, background erased, shows the new colour at once.
    InvalidateRect(view, nullptr, TRUE);
}

std::string Win32MainWindow::ListFormat(std::string_view list) {
    HWND view = form_->Find(list);
    // Any other label gets the tree format.
    std::string_view designed = list == "?LIST_OBJECTS"         ? browser::kObjectsFormat
                                : list == "?LIST_TABLE_COLUMNS" ? browser::kColumnsFormat
                                                                : browser::kTreeFormat;
    const auto parsed = platform::window::ListFormat::Parse(designed);
    // Only the columns list reports live widths; other lists, and any format that fails to parse,
    // come back as designed.
    if (!parsed || list != "?LIST_TABLE_COLUMNS") {
        return std::string(designed);
    }
    std::vector<int> widths;
    for (int column = 0; column < static_cast<int>(parsed->columns().size()); ++column) {
        const int pixels = ListView_GetColumnWidth(view, column);
        // Pixel widths become dialog units through the right edge of a rectangle starting at 0,
        // the reverse of the conversion ApplyListFormat uses.
        widths.push_back(form_->ToUnits(RECT{0, 0, pixels, 0}).right);
    }
    return parsed->WithWidths(widths);
}

void Win32MainWindow::ApplyListFormat(std::string_view list, std::string_view format) {
    const auto parsed = platform::window::ListFormat::Parse(format);
    QueueView* shown = ViewOf(list);
    // An unparsable format or an unknown list also changes nothing.
    if (!parsed || shown == nullptr || shown->IsTree()) {
        return;  // a tree's one column spans it
    }
    HWND view = form_->Find(list);
    int column = 0;
    for (const auto& spec : parsed->columns()) {
        // Each spec's width in units becomes pixels, in column order; the last column is then
        // stretched by FitLastColumn.
        ListView_SetColumnWidth(view, column, form_->ToPixels(RECT{0, 0, spec.width, 0}).right);
        ++column;
    }
    FitLastColumn(view);
}

// The last column ends at the list's right edge: the narrow window needs no scrolling across.
void Win32MainWindow::FitLastColumn(HWND list) {
    const int columns = Header_GetItemCount(ListView_GetHeader(list));
    // A list with no columns has nothing to fit.
    if (columns <= 0) {
        return;
    }
    // Room is kept for the vertical scroll bar, which comes and goes with the rows.
    RECT frame{};
    GetWindowRect(list, &frame);
    // Example: a 300-pixel list with 2-pixel edges and a 17-pixel scroll bar leaves 300 - 4 - 17 =
    // 279 pixels.
    const int room = static_cast<int>(frame.right - frame.left) - 2 * GetSystemMetrics(SM_CXEDGE) -
                     GetSystemMetrics(SM_CXVSCROLL);
    int before = 0;
    for (int column = 0; column + 1 < columns; ++column) {
        before += ListView_GetColumnWidth(list, column);
    }
    // With 200 pixels in the other columns the last gets 79; it never drops below 20 pixels,
    // however narrow the window.
    ListView_SetColumnWidth(list, columns - 1, std::max(20, room - before));
}

void Win32MainWindow::ApplyFontFace(std::string_view face) {
    form_->ApplyFace(face, browser::kMainDesignedPoints);
}

std::unique_ptr<LocatedList> Win32MainWindow::LocatedListOf(std::string_view list) {
    // The label is copied so the callback owns it; both callbacks capture this, so the located
    // list must not outlive the main window.
    const std::string label(list);
    return std::make_unique<Win32LocatedList>(
        form_->Find(list),
        // Selecting raises the new selection through the list's own notice.
        [this, label](int position) {
            if (QueueView* view = ViewOf(label)) {
                view->Select(position);
            }
        },
        [this] { LetEventsRun(false); });
}

browser::Box Win32MainWindow::PlacedRect(std::string_view control) {
    const RECT r = form_->PlacedRect(control);
    // Left, top, right and bottom become x, y, width and height, still in the form's units.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32MainWindow::Place(std::string_view control, const browser::Box& units) {
    // Width and height turn back into right and bottom edges.
    form_->Place(control, RECT{units.x, units.y, units.x + units.w, units.y + units.h});
}

void Win32MainWindow::TakePresentAsReference() {
    form_->TakePresentAsReference();
}

int Win32MainWindow::ClientHeight() {
    // The present client height in units, as the form measures it.
    return form_->PresentSize().h;
}

void Win32MainWindow::SetClientHeight(int units) {
    // The frame keeps the height it has now (caption and borders as the window shows them).
    RECT client{};
    GetClientRect(Window(), &client);
    RECT frame{};
    GetWindowRect(Window(), &frame);
    // Example: a 400-pixel window with a 370-pixel client has a 30-pixel frame; a client of 200
    // pixels then makes the window 230 pixels high.
    const int frameHeight =
        static_cast<int>(frame.bottom - frame.top) - static_cast<int>(client.bottom);
    // Negative units clamp to 0, leaving only the caption and borders, which Handle's
    // WM_GETMINMAXINFO allows.
    const int clientHeight = form_->ToPixels(RECT{0, 0, 0, std::max(0, units)}).bottom;
    SetWindowPos(Window(), nullptr, 0, 0, frame.right - frame.left, frameHeight + clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

browser::Box Win32MainWindow::WindowRect() {
    RECT frame{};
    GetWindowRect(Window(), &frame);
    // The whole window on screen in pixels, frame included, unlike PlacedRect's units.
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

void Win32MainWindow::SetWindowRect(const browser::Box& pixels) {
    // Position and size in pixels for the whole window; z-order and activation stay as they are.
    SetWindowPos(Window(), nullptr, pixels.x, pixels.y, pixels.w, pixels.h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

std::unique_ptr<PlacedWindow> Win32MainWindow::Placement() {
    // The placed window keeps only the handle and reads the window afresh on each call.
    return std::make_unique<Win32PlacedWindow>(Window());
}

void Win32MainWindow::BringForward() {
    // A minimized window is restored first, since raising alone would leave it minimized.
    if (IsIconic(Window())) {
        ::ShowWindow(Window(), SW_RESTORE);
    }
    SetWindowPos(Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(Window());
}

}  // namespace quillon::platform::win32
