#pragma once

// What the main window's logic asks of the window on screen and of the dialogs it opens. The Qt
// main window and the Win32 one implement these; the logic never sees a widget. Controls are
// named by their labels in the control table (main_controls.h); rectangles of controls are in
// dialog units of the window's font, the window's own rectangle in screen pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/main_layout.h"
#include "db/engine_yield.h"
#include "dialogs/alias_window.h"
#include "platform/core/control_events.h"
#include "platform/core/located_list.h"
#include "platform/core/placed_window.h"
#include "platform/core/window_handle.h"
#include "platform/core/window_id.h"

namespace quillon::db {
class LogonWindowLogic;
}

namespace quillon::browser {

class MainView {
public:
    virtual ~MainView() = default;

    // The window as hooks, hot keys and dialogs know it (the dialogs' owner).
    virtual WindowHandle Handle() = 0;
    // The window as the desktop knows it; 0 while it has none.
    virtual WindowId DesktopWindow() = 0;
    // Every native window of the program now: the main window, its dialogs and what they own.
    virtual std::vector<WindowId> ProgramWindows() = 0;

    // Puts the window on screen, on top from the start when `onTop` (changing that of a shown
    // window may make it a new window for the window manager).
    virtual void ShowWindow(bool onTop) = 0;
    // Puts the shown window on top for the rest of the run; nothing while it is not shown.
    virtual void PutOnTop() = 0;
    // A close request, handled after the present reaction, as the close box's.
    virtual void PostClose() = 0;
    // Runs `task` on the window's thread later; callable from any thread. Never runs once the
    // window is gone.
    virtual void Post(std::function<void()> task) = 0;
    // Lets the window thread's timers, posted tasks and the desktop's reports run, not user
    // input; `waitForMore` first waits for the next of them.
    virtual void LetEventsRun(bool waitForMore) = 0;
    // The same for long loops of the window's thread, at most every few milliseconds.
    virtual db::EngineYield& Yield() = 0;
    // Ends the program at once with exit code 0: no closing steps, no message.
    virtual void EndProgramNow() = 0;

    // Copies the logic's bound variables (the control table's) into their controls.
    virtual void Display() = 0;
    virtual void SetShown(std::string_view control, bool shown) = 0;
    virtual void Focus(std::string_view control) = 0;
    // The label of the control of this window that has the keyboard focus, or of the list that
    // holds it; empty when the focus is elsewhere.
    virtual std::string FocusedControl() = 0;
    // The queue position (1-based) of the list's current row; 0 for none.
    virtual int SelectedPosition(std::string_view list) = 0;
    // Selects the row of a queue position and gives the list the focus, without a new-selection
    // event; nothing when the list has no such row.
    virtual void SelectRow(std::string_view list, int position) = 0;
    // Raises the event of the control once the present reaction is over (through React).
    virtual void PostEvent(std::string_view control, ControlEvent event) = 0;
    // The wait cursor over the lists and the definition, or the normal one.
    virtual void SetWaitCursor(bool on) = 0;
    // A list's background: a 0x00BBGGRR colour, or kNoColour for the normal one.
    virtual void SetListColour(std::string_view list, std::int32_t colour) = 0;
    // The columns of a list as a format text ("93L(2)|_M@s255@...").
    virtual std::string ListFormat(std::string_view list) = 0;
    virtual void ApplyListFormat(std::string_view list, std::string_view format) = 0;
    // Every control in `face`, each at its designed size.
    virtual void ApplyFontFace(std::string_view face) = 0;
    // The list as the type-ahead locator sees it.
    virtual std::unique_ptr<LocatedList> LocatedListOf(std::string_view list) = 0;

    // Geometry.
    virtual Box PlacedRect(std::string_view control) = 0;
    virtual void Place(std::string_view control, const Box& units) = 0;
    // Later changes of the window's size move and stretch the controls from where they are now.
    virtual void TakePresentAsReference() = 0;
    // The client area's height below the caption.
    virtual int ClientHeight() = 0;
    virtual void SetClientHeight(int units) = 0;
    virtual Box WindowRect() = 0;
    virtual void SetWindowRect(const Box& pixels) = 0;
    // The window for ClampWindowPosition.
    virtual std::unique_ptr<PlacedWindow> Placement() = 0;

    // True while one of the window's dialogs is open: the window then takes no activation.
    virtual bool ModalOpen() = 0;
    // Restores a minimised window, raises and activates it.
    virtual void BringForward() = 0;
};

// The dialogs the main window opens, each modal and in front of `owner` (null at start-up).
class MainWindowDialogs {
public:
    virtual ~MainWindowDialogs() = default;
    // The connect window on `logon`: 1 when OK proved the connection, 0 when it was left.
    virtual int LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) = 0;
    // The preferences window; OK has written the settings when it returns.
    virtual void PreferencesWindow(WindowHandle owner) = 0;
    // The alias window for one table: the record number that now holds its alias, or 0.
    virtual std::int32_t AliasWindow(const dialogs::AliasedTable& table, WindowHandle owner) = 0;
};

}  // namespace quillon::browser
