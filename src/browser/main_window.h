#pragma once

// The main window on Qt: the narrow tool window beside the user's SQL editor. It builds the
// controls of the main window's table, binds the lists to the logic's queues, draws its own
// caption, and forwards every event to MainWindowLogic, which holds the rules.

#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "browser/main_view.h"
#include "browser/main_window_logic.h"
#include "platform/window/event_loop_yield.h"
#include "platform/window/form.h"

class QTreeView;

namespace quillon::platform::window {
class CaptionBar;
}

namespace quillon::browser {

class MainWindow;

// The program's run from the connect window to the main window's closing: 0 when the connect
// window was left without a connection, otherwise the event loop's result. `opened` is called
// once the main window is open, before its event loop runs.
int RunMainWindow(MainWindowServices& services,
                  const std::function<void(MainWindow&)>& opened = {});

// The dialogs of the main window on Qt.
class QtMainWindowDialogs final : public MainWindowDialogs {
public:
    explicit QtMainWindowDialogs(MainWindowServices& services) : services_(services) {}
    int LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) override;
    void PreferencesWindow(WindowHandle owner) override;
    std::int32_t AliasWindow(const dialogs::AliasedTable& table, WindowHandle owner) override;

private:
    MainWindowServices& services_;
};

class MainWindow final : public QWidget, private MainView {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices& services);
    ~MainWindow() override;

    // The opening steps after a proved logon: the connection, the list, the window on screen.
    void Open() { logic_.Open(); }
    // What the hot keys do, also asked for by another copy of the program (--front, --roll).
    void ToggleFront() { logic_.ToggleFront(); }
    void ToggleRoll() { logic_.ToggleRoll(); }

    // The window's height in dialog units: its client area below the caption.
    int ClientHeight() override;

    const std::string& StatusText() const { return logic_.StatusText(); }
    void NoteOwnWindows(const std::set<WindowId>& windows) { logic_.NoteOwnWindows(windows); }
    // Whether a catalog load runs or waits (the wait cursor is over the lists meanwhile).
    bool Loading() const { return logic_.Loading(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The models of the lists and trees (main_window_lists.cpp).
    void BindLists();
    QTreeView* List(std::string_view label) const;

    // MainView (main_window_view.cpp).
    WindowHandle Handle() override;
    WindowId DesktopWindow() override;
    std::vector<WindowId> ProgramWindows() override;
    void ShowWindow(bool onTop) override;
    void PutOnTop() override;
    void PostClose() override;
    void Post(std::function<void()> task) override;
    void LetEventsRun(bool waitForMore) override;
    db::EngineYield& Yield() override { return yield_; }
    void EndProgramNow() override;
    void Display() override;
    void SetShown(std::string_view control, bool shown) override;
    void Focus(std::string_view control) override;
    std::string FocusedControl() override;
    int SelectedPosition(std::string_view list) override;
    void SelectRow(std::string_view list, int position) override;
    void PostEvent(std::string_view control, ControlEvent event) override;
    void SetWaitCursor(bool on) override;
    void SetListColour(std::string_view list, std::int32_t colour) override;
    std::string ListFormat(std::string_view list) override;
    void ApplyListFormat(std::string_view list, std::string_view format) override;
    void ApplyFontFace(std::string_view face) override;
    std::unique_ptr<LocatedList> LocatedListOf(std::string_view list) override;
    Box PlacedRect(std::string_view control) override;
    void Place(std::string_view control, const Box& units) override;
    void TakePresentAsReference() override;
    void SetClientHeight(int units) override;
    Box WindowRect() override;
    void SetWindowRect(const Box& pixels) override;
    std::unique_ptr<PlacedWindow> Placement() override;
    bool ModalOpen() override;
    void BringForward() override;

    QtMainWindowDialogs dialogs_;
    MainWindowLogic logic_;
    platform::window::CaptionBar* caption_ = nullptr;
    QWidget* client_ = nullptr;
    platform::window::Form* form_ = nullptr;
    platform::window::EventLoopYield yield_;
};

}  // namespace quillon::browser
