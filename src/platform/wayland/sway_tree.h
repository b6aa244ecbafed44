#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform::wayland {

// One application window as sway's tree and window events describe it.
struct SwayWindow {
    std::int64_t id = 0;  // con_id: what `[con_id=N] focus` takes
    std::int64_t pid = 0;
    std::string title;
    bool focused = false;
    int width = 0;  // the window's own content, without sway's border and title bar
    int height = 0;
};

// The application windows of a GET_TREE reply, tiled and floating, on every output and
// workspace (the scratchpad included); empty when the text is not a tree.
std::vector<SwayWindow> WindowsOfTree(std::string_view json);

// A window event: what changed ("new", "close", "focus", "title" ...) and the window.
struct SwayWindowEvent {
    std::string change;
    SwayWindow window;
};
std::optional<SwayWindowEvent> ParseWindowEvent(std::string_view json);

// A binding event that ran a command: the command and the keys as sway names them.
struct SwayBindingEvent {
    std::string command;
    std::vector<std::string> modifiers;  // event_state_mask
    std::string symbol;
};
std::optional<SwayBindingEvent> ParseBindingEvent(std::string_view json);

// The configuration text of a GET_CONFIG reply.
std::string ConfigTextOf(std::string_view json);

// Whether a RUN_COMMAND reply says that every command succeeded.
bool CommandsSucceeded(std::string_view json);

}  // namespace quillon::platform::wayland
