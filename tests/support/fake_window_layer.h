/*
 * Timers and windows live in memory, and nothing happens until a test calls `Fire`, `Input` or
 * `Destroy`. `FakeWindowLayer` makes itself the current window layer when built and puts back the
 * previous one when destroyed, so these objects must be destroyed in reverse order of creation.
 * Windows sit in a `std::list`, so a handle, which is a window's address, stays valid while other
 * windows come and go. During `Input`, a receiver passes a message on by calling `OwnHandling`; a
 * message that is not passed on ends the event. The layer owns its timers, and `Destroy` drops the
 * destroyed window's timers.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/window_layer.h"

namespace quillon::testing {

// Numbered timers that tick when a test says so.
class FakeWindowTimers final : public WindowTimerService {
public:
    struct Running {
        int intervalMs;
        std::function<void()> tick;
    };

    // Returns 0 when refused, otherwise ids 1, 2, 3 in order; restarting the same window and
    // number replaces its tick and still takes a new id.
    int Start(WindowHandle window, int number, int intervalMs,
              std::function<void()> tick) override {
        if (refuse) {
            return 0;
        }
        running[{window, number}] = {intervalMs, std::move(tick)};
        return ++lastId;
    }
    void Stop(WindowHandle window, int number) override { running.erase({window, number}); }

    // One tick of a running timer; false when it does not run.
    bool Fire(WindowHandle window, int number) {
        const auto found = running.find({window, number});
        if (found == running.end()) {
            return false;
        }
        // The copy keeps the tick alive if it stops its own timer and so erases the map entry.
        const std::function<void()> tick = found->second.tick;  // the tick may stop it
        tick();
        return true;
    }
    bool Runs(WindowHandle window, int number) const {
        return running.count({window, number}) != 0;
    }

    bool refuse = false;  // every Start fails
    int lastId = 0;
    std::map<std::pair<WindowHandle, int>, Running> running;
};

// Windows in memory. Input delivers the messages of one input event to the window's receiver as
// a window layer does; the window's own handling is only counted.
class FakeWindowLayer final : public WindowLayer {
public:
    struct Window {
        std::map<std::string, std::uintptr_t> markers;
        MessageReceiver* receiver = nullptr;
        int ownHandlings = 0;  // input events that reached the window's own handling
        std::string text;
        bool readOnly = false;
        std::function<void()> queryEnd;
        std::function<void()> end;
        WindowId desktopId = 0;
    };

    FakeWindowLayer() : previous_(CurrentWindowLayer()) { SetCurrentWindowLayer(this); }
    ~FakeWindowLayer() override { SetCurrentWindowLayer(previous_); }

    WindowHandle NewWindow() {
        windows_.emplace_back();
        // Ids follow the list size after the insertion, so the first window gets 0x400001.
        windows_.back().desktopId = 0x400000 + windows_.size();
        return reinterpret_cast<WindowHandle>(&windows_.back());
    }
    // A linear search; an unknown handle gives nullptr, which most callers below dereference
    // without a check.
    Window* Find(WindowHandle handle) {
        for (Window& window : windows_) {
            if (reinterpret_cast<WindowHandle>(&window) == handle) {
                return &window;
            }
        }
        return nullptr;
    }
    // The window goes, as when the program closes it.
    void Destroy(WindowHandle handle) {
        // The handle must be known. The receiver hears of the destruction while the window is
        // still listed.
        Window* window = Find(handle);
        if (window->receiver != nullptr) {
            window->receiver->WindowDestroyed();
        }
        std::erase_if(timers.running, [handle](const auto& t) { return t.first.first == handle; });
        windows_.remove_if([window](const Window& w) { return &w == window; });
    }

    // The messages of one input event, made with `modifiers` held; without a receiver the
    // window handles the event alone.
    void Input(WindowHandle handle, std::vector<WindowMessage> messages, Modifiers modifiers = {}) {
        Window* window = Find(handle);
        // The event lives on this stack frame, and only its address is pushed; a receiver that
        // starts another `Input` stacks a further event above it.
        Event event{handle, modifiers, false, false, false};
        events_.push_back(&event);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // `last` marks the final message. `reachedBottom` is reset for each message, so a
            // message the receiver does not pass down drops the rest.
            event.last = i + 1 == messages.size();
            event.reachedBottom = false;
            if (window->receiver != nullptr) {
                window->receiver->Receive(messages[i]);
            } else {
                OwnHandling(handle);  // nobody listens: the window handles its input alone
            }
            if (!event.reachedBottom) {
                break;
            }
        }
        events_.pop_back();
    }

    bool Listen(WindowHandle handle, MessageReceiver* receiver) override {
        Window* window = Find(handle);
        if (window == nullptr) {
            return false;
        }
        window->receiver = receiver;
        return true;
    }
    void StopListening(WindowHandle handle) override {
        if (Window* window = Find(handle)) {
            window->receiver = nullptr;
        }
    }
    LResult OwnHandling(WindowHandle handle) override {
        // Answers only for the innermost event, and only when it belongs to this window; otherwise
        // it returns 0 and marks nothing.
        if (events_.empty() || events_.back()->window != handle) {
            return 0;
        }
        Event& event = *events_.back();
        event.reachedBottom = true;
        // The window's own handling is counted once per event, on its last message. With three
        // messages each passed down, only the third returns 1 and raises `ownHandlings`.
        if (!event.last || event.ownDone) {
            return 0;
        }
        event.ownDone = true;
        ++Find(handle)->ownHandlings;
        return 1;
    }
    Modifiers EventModifiers() override {
        // Inside an event the event's own modifiers count; outside one, `keyboard` does.
        return events_.empty() ? keyboard : events_.back()->modifiers;
    }
    Modifiers KeyboardModifiers() override { return keyboard; }

    std::vector<std::string> MarkerNames(WindowHandle handle) override {
        std::vector<std::string> names;
        // Names come in the map's sorted order.
        for (const auto& [name, value] : Find(handle)->markers) {
            names.push_back(name);
        }
        return names;
    }
    void SetMarker(WindowHandle handle, const char* name, std::uintptr_t value) override {
        Find(handle)->markers[name] = value;
    }
    void RemoveMarker(WindowHandle handle, const char* name) override {
        Find(handle)->markers.erase(name);
    }
    WindowId DesktopIdOf(WindowHandle handle) override {
        Window* window = Find(handle);
        return window != nullptr ? window->desktopId : 0;
    }
    void SetText(WindowHandle handle, std::string_view text) override {
        Find(handle)->text = std::string(text);
    }
    void SetReadOnly(WindowHandle handle) override { Find(handle)->readOnly = true; }
    // Stored only; a test calls them to act out a session ending.
    void OnSessionEnd(WindowHandle handle, std::function<void()> queryEnd,
                      std::function<void()> end) override {
        Find(handle)->queryEnd = std::move(queryEnd);
        Find(handle)->end = std::move(end);
    }
    WindowTimerService& Timers() override { return timers; }

    Modifiers keyboard;  // the keyboard state outside input events
    FakeWindowTimers timers;

private:
    // One input event in progress; `ownDone` keeps a second call on the last message from counting
    // again.
    struct Event {
        WindowHandle window;
        Modifiers modifiers;
        bool last;
        bool reachedBottom;
        bool ownDone;
    };

    WindowLayer* previous_;
    std::list<Window> windows_;
    std::vector<Event*> events_;
};

}  // namespace quillon::testing
