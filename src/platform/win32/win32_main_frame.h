#pragma once

// The Win32 main window: a modeless dialog made from the main control table, whose lists and
// trees show the logic's queues. It implements what the logic asks of a window (MainView) and
// forwards its controls' events, keys, moves and sizes to the logic.

#include "platform/win32/win32_api.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/main_view.h"
#include "browser/main_window_logic.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_queue_views.h"

namespace quillon::platform::win32 {

// The dialogs of the main window, drawn by Win32.
class Win32MainWindowDialogs final : public browser::MainWindowDialogs {
public:
    explicit Win32MainWindowDialogs(browser::MainWindowServices& services) : services_(services) {}
    int LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) override;
    void PreferencesWindow(WindowHandle owner) override;
    std::int32_t AliasWindow(const dialogs::AliasedTable& table, WindowHandle owner) override;
    bool Open() const { return open_ > 0; }

private:
    browser::MainWindowServices& services_;
    int open_ = 0;
};

class Win32MainWindow final : private browser::MainView {
public:
    explicit Win32MainWindow(browser::MainWindowServices& services);
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;
    ~Win32MainWindow() override;

    browser::MainWindowLogic& Logic() { return *logic_; }
    HWND Window() const { return form_ ? form_->Window() : nullptr; }
    // The message loop until the window has closed; its exit code.
    int RunMessageLoop();

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlKeys(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Notify(const NMHDR& header, LRESULT& result);
    void BindLists();
    void WatchControlKeys();
    // Keys the window takes before its controls: the toolbar's Alt keys, Alt+A, F1 and F12.
    bool WindowKey(const MSG& message);
    bool ControlKey(HWND control, UINT message, WPARAM wParam, LRESULT& result);
    std::string LabelOf(HWND control) const;
    QueueView* ViewOf(std::string_view label);
    void RunPosted();
    void FitLastColumn(HWND list);

    // MainView (win32_main_view.cpp).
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
    browser::Box PlacedRect(std::string_view control) override;
    void Place(std::string_view control, const browser::Box& units) override;
    void TakePresentAsReference() override;
    int ClientHeight() override;
    void SetClientHeight(int units) override;
    browser::Box WindowRect() override;
    void SetWindowRect(const browser::Box& pixels) override;
    std::unique_ptr<PlacedWindow> Placement() override;
    bool ModalOpen() override { return dialogs_.Open(); }
    void BringForward() override;
    // The window's timers and posted tasks run between the records of a long loop, at most
    // every few milliseconds.
    class WindowYield final : public db::EngineYield {
    public:
        explicit WindowYield(Win32MainWindow& window) : window_(window) {}
        void Yield() override;

    private:
        Win32MainWindow& window_;
        DWORD last_ = 0;
    };

    browser::MainWindowServices& services_;
    Win32MainWindowDialogs dialogs_;
    std::unique_ptr<browser::MainWindowLogic> logic_;
    std::vector<WORD> template_;
    std::unique_ptr<Win32Form> form_;
    std::map<std::string, std::unique_ptr<QueueView>, std::less<>> views_;
    std::vector<HIMAGELIST> iconLists_;
    std::mutex postedLock_;
    std::deque<std::function<void()>> posted_;
    bool selecting_ = false;  // SelectRow's own selection raises no event
    bool waitCursor_ = false;
    bool closed_ = false;
    bool splitting_ = false;
    WindowYield yield_{*this};
};

}  // namespace quillon::platform::win32
