#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <optional>

#include "platform/core/control_events.h"

namespace quillon::platform::window {

namespace key = quillon::key;

// The virtual-key code of a key event's key (the keypad told apart), or 0 for a key without one.
int VirtualKeyOf(const QKeyEvent& event);
// The key code of a key press; 0 for a key without one (a modifier alone counts as a key).
int KeyCodeOf(const QKeyEvent& event);
// The key code of a double click: 5 for the left button, with Ctrl and Alt added; 0 otherwise.
int KeyCodeOf(const QMouseEvent& event);
// The key combination of a key code, for a shortcut; nothing for mouse codes and unknown keys.
std::optional<QKeySequence> KeySequenceOf(int code);

}  // namespace quillon::platform::window
