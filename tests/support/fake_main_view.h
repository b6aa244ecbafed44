/*
 * Each control of the control table starts shown, at its table rectangle, and later calls change
 * these maps and counters in place for the test to read back. Posted tasks go into `tasks` and
 * posted events into `events`; nothing runs until `RunPosted`, which hands each event to `react`.
 * `Placed` reads and writes `windowRect` through a reference to the view, so the placement rules
 * and `WindowRect` see the same numbers. `FakeMainWindowDialogs` answers each dialog through the
 * test's callback, or with 0 when none is set.
 */
#pragma once

// The main window's view and dialogs in memory, for tests of MainWindowLogic: controls by label
// with their rectangles from the control table, the focus, the selected rows, the list formats
// and colours; posted tasks and events wait until the test runs them.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "browser/main_controls.h"
#include "browser/main_view.h"
#include "db/logon_window.h"
#include "support/posted_tasks.h"

namespace quillon::testing {

// Always reports that it exists and answers with the handle it was made with; selecting, typing
// and the locator callback do nothing.
class FakeLocatedList final : public LocatedList {
public:
    explicit FakeLocatedList(WindowHandle list) : list_(list) {}
    WindowHandle List() const override { return list_; }
    bool Exists() const override { return true; }
    void SelectPosted(int) override {}
    void LetEventsRun() override {}
    void ShowTyped(std::string_view) override {}
    void OnLocatorAccepted(std::function<void(std::string)>) override {}

private:
    WindowHandle list_;
};

class FakeMainView final : public browser::MainView {
public:
    FakeMainView() {
        // `MainControls` needs a variables object; this one is discarded once the rectangles are
        // copied.
        browser::MainWindowVariables unused;
        for (const Control& control : browser::MainControls(unused)) {
            rects[std::string(control.label)] = {control.x, control.y, control.w, control.h};
            shown[std::string(control.label)] = true;
        }
        // Seeded so that `ListFormat` on the table columns list returns the designed format before
        // any `ApplyListFormat`.
        formats["?LIST_TABLE_COLUMNS"] = std::string(browser::kColumnsFormat);
    }

    // Runs the posted tasks and events until none is left (or a hundred rounds).
    void RunPosted() {
        // Each round first runs every task queued so far, then raises one event, so tasks that
        // `react` posts run in the next round. The cap stops a `react` that keeps posting events
        // from looping forever; events still queued after a hundred rounds stay in `events`.
        for (int round = 0; round < 100; ++round) {
            tasks.RunPosted();
            if (events.empty()) {
                return;
            }
            // Copied before `pop_front`, because `react` may push new events onto the same deque.
            const auto [control, event] = events.front();
            events.pop_front();
            react(control, event);
        }
    }

    WindowHandle Handle() override { return handle; }
    WindowId DesktopWindow() override { return desktopWindow; }
    // The program has just the one desktop window here.
    std::vector<WindowId> ProgramWindows() override { return {desktopWindow}; }
    void ShowWindow(bool onTop) override {
        visible = true;
        onTopShown = onTop;
    }
    void PutOnTop() override { ++putOnTop; }
    void PostClose() override { ++closeRequests; }
    void Post(std::function<void()> task) override { tasks.Poster()(std::move(task)); }
    void LetEventsRun(bool) override {}
    db::EngineYield& Yield() override { return noYield; }
    void EndProgramNow() override { ended = true; }
    void Display() override { ++displays; }
    void SetShown(std::string_view control, bool on) override { shown[std::string(control)] = on; }
    void Focus(std::string_view control) override { focus = std::string(control); }
    std::string FocusedControl() override { return focus; }
    // `operator[]` inserts 0 for a list never selected, so such a list reports position 0.
    int SelectedPosition(std::string_view list) override { return selected[std::string(list)]; }
    // As a real list click would, selecting a row also moves the focus to that list.
    void SelectRow(std::string_view list, int position) override {
        selected[std::string(list)] = position;
        focus = std::string(list);
    }
    void PostEvent(std::string_view control, ControlEvent event) override {
        events.emplace_back(std::string(control), event);
    }
    void SetWaitCursor(bool on) override { waitCursor = on; }
    void SetListColour(std::string_view list, std::int32_t colour) override {
        colours[std::string(list)] = colour;
        ++colourChanges;
    }
    // A list with no format yet reads as an empty string, and the empty entry stays in the map.
    std::string ListFormat(std::string_view list) override { return formats[std::string(list)]; }
    void ApplyListFormat(std::string_view list, std::string_view format) override {
        formats[std::string(list)] = std::string(format);
    }
    void ApplyFontFace(std::string_view face) override { fontFace = std::string(face); }
    std::unique_ptr<LocatedList> LocatedListOf(std::string_view) override {
        // Every located list, whatever its name, reports the view's own handle.
        return std::make_unique<FakeLocatedList>(handle);
    }
    browser::Box PlacedRect(std::string_view control) override {
        // An unknown control reads as a default `Box` and is added to `rects`.
        return rects[std::string(control)];
    }
    void Place(std::string_view control, const browser::Box& units) override {
        rects[std::string(control)] = units;
    }
    void TakePresentAsReference() override {}
    int ClientHeight() override { return clientHeight; }
    // Negative heights are clamped, so -5 is stored as 0.
    void SetClientHeight(int units) override { clientHeight = std::max(0, units); }
    browser::Box WindowRect() override { return windowRect; }
    void SetWindowRect(const browser::Box& pixels) override { windowRect = pixels; }
    // The returned placement refers to this view and must not outlive it.
    std::unique_ptr<PlacedWindow> Placement() override { return std::make_unique<Placed>(*this); }
    bool ModalOpen() override { return modalOpen; }
    void BringForward() override { ++broughtForward; }

    // Raises the posted events through the logic.
    std::function<void(const std::string&, ControlEvent)> react = [](const std::string&,
                                                                     ControlEvent) {};
    WindowHandle handle = nullptr;
    WindowId desktopWindow = 0;
    PostedTasks tasks;
    std::deque<std::pair<std::string, ControlEvent>> events;
    db::NoYield noYield;
    bool visible = false;
    bool onTopShown = false;
    int putOnTop = 0;
    int closeRequests = 0;
    bool ended = false;
    int displays = 0;
    std::map<std::string, bool> shown;
    std::string focus;
    std::map<std::string, int> selected;
    bool waitCursor = false;
    std::map<std::string, std::int32_t> colours;
    int colourChanges = 0;
    std::map<std::string, std::string> formats;
    std::string fontFace;
    std::map<std::string, browser::Box> rects;
    // Starts at the designed height, as an untouched window would.
    int clientHeight = browser::kMainDesignedSize.h;
    browser::Box windowRect{100, 50, 300, 400};
    bool modalOpen = false;
    int broughtForward = 0;

private:
    // The window's rectangle as the placement rules see it, in the same numbers.
    class Placed final : public PlacedWindow {
    public:
        explicit Placed(FakeMainView& view) : view_(view) {}
        // Always a normal, resizable window; `Maximize` and `ShowNormal` leave `windowRect`
        // unchanged.
        bool IsMaximized() const override { return false; }
        bool IsMinimized() const override { return false; }
        bool IsResizable() const override { return true; }
        int X() const override { return view_.windowRect.x; }
        int Y() const override { return view_.windowRect.y; }
        int Width() const override { return view_.windowRect.w; }
        int Height() const override { return view_.windowRect.h; }
        void SetX(int x) override { view_.windowRect.x = x; }
        void SetY(int y) override { view_.windowRect.y = y; }
        void SetWidth(int w) override { view_.windowRect.w = w; }
        void SetHeight(int h) override { view_.windowRect.h = h; }
        void Maximize() override {}
        void ShowNormal() override {}

    private:
        FakeMainView& view_;
    };
};

// The dialogs as the test scripts them; each call is noted.
class FakeMainWindowDialogs final : public browser::MainWindowDialogs {
public:
    // The owner is noted even when no `onLogon` is set, and the logon then returns 0.
    int LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) override {
        logonOwners.push_back(owner);
        return onLogon ? onLogon(logon) : 0;
    }
    void PreferencesWindow(WindowHandle owner) override {
        ++preferences;
        if (onPreferences) {
            onPreferences();
        }
        static_cast<void>(owner);
    }
    std::int32_t AliasWindow(const dialogs::AliasedTable& table, WindowHandle) override {
        // The table is copied before the callback runs, so the record holds what the dialog was
        // given.
        aliasTables.push_back(table);
        return onAlias ? onAlias(table) : 0;
    }

    std::function<int(db::LogonWindowLogic&)> onLogon;
    std::function<void()> onPreferences;
    std::function<std::int32_t(const dialogs::AliasedTable&)> onAlias;
    std::vector<WindowHandle> logonOwners;
    int preferences = 0;
    std::vector<dialogs::AliasedTable> aliasTables;
};

}  // namespace quillon::testing
