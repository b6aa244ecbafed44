#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/window_handle.h"

namespace quillon {

// A list with type-ahead, as the list locator sees it, and the optional locator control that
// shows the typed text.
class LocatedList {
public:
    virtual ~LocatedList() = default;

    // The list control: its hooks and its tick.
    virtual WindowHandle List() const = 0;
    // False once the list is gone.
    virtual bool Exists() const = 0;
    // Selects the row of a queue position (1-based) and posts the new selection, so the window
    // handles it as a choice of the user; nothing when the list has no such row.
    virtual void SelectPosted(int position) = 0;
    // Lets the window's timers and posted events run, not user input.
    virtual void LetEventsRun() = 0;

    // Shows the typed text in the locator control; nothing without one.
    virtual void ShowTyped(std::string_view text) = 0;
    // `accepted` gets the locator control's text each time the user accepts it; never without a
    // control. An empty function stops it.
    virtual void OnLocatorAccepted(std::function<void(std::string text)> accepted) = 0;
};

}  // namespace quillon
