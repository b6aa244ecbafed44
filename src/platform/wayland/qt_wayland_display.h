#pragma once

struct wl_display;

namespace quillon::platform::wayland {

// The Wayland connection of Qt's platform plugin, or nullptr on another platform.
wl_display* QtWaylandDisplay();

// Sends what Qt has asked of the compositor and waits until the compositor has handled it, on a
// queue of its own (Qt reads its events on another thread). False when there is no connection.
// Needed before another application takes the keyboard: the compositor takes a new clipboard
// only from the client that has the keyboard focus when it handles the request.
bool RoundTripWithCompositor();

}  // namespace quillon::platform::wayland
