#pragma once

// A widget's Qt input events as the window messages that hooks see
// (platform/core/window_messages.h).

#include <QEvent>
#include <Qt>
#include <vector>

#include "platform/core/window_messages.h"

namespace quillon::platform::window {

using quillon::LParam;
using quillon::LResult;
using quillon::WindowMessage;
using quillon::WParam;
namespace msg = quillon::msg;

// The messages of one Qt event, in order; none for an event that makes none.
std::vector<WindowMessage> MessagesOf(QEvent* event);

// The modifiers in force for an input event's messages. A modifier key counts as held in its own
// press and as released in its own release, as the keyboard state reports it meanwhile.
Qt::KeyboardModifiers ModifiersOf(QEvent* event);

// Qt's modifiers as the hooks see them (the keypad flag is no modifier key).
Modifiers ModifiersFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace quillon::platform::window
