#pragma once

// The window messages that hooks see. The window layer turns a widget's Qt input events into
// them: a key press is a key down (a system key down while Alt is held without Ctrl, and for
// F10), followed by one character message per character it types; a key release that is not an
// autorepeat is a key up; presses, releases and double clicks of the left and right mouse
// buttons are the button messages. The other messages (hot key, caption double click, session
// end) are delivered by the code that sees them happen.

#include <QEvent>
#include <Qt>
#include <cstdint>
#include <vector>

namespace quillon::platform::window {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// The messages that reach hooks. Qt events are translated into them (see WindowHook);
// the others are delivered with WindowHook::Dispatch.
namespace msg {
inline constexpr std::uint32_t kQueryEndSession = 0x0011;
inline constexpr std::uint32_t kEndSession = 0x0016;
inline constexpr std::uint32_t kNcLButtonDblClk = 0x00A3;  // double click on the caption
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;
inline constexpr std::uint32_t kSysKeyDown = 0x0104;
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kTimer = 0x0113;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kRButtonDblClk = 0x0206;
inline constexpr std::uint32_t kHotKey = 0x0312;  // lParam: modifier bits low word, key code high
}  // namespace msg

// lParam of the hot-key message: modifier bits (1 Alt, 2 Ctrl, 4 Shift, 8 Win) in the low word,
// the virtual-key code in the high word.
constexpr LParam MakeHotKeyLParam(int modifierBits, int virtualKey) {
    return static_cast<LParam>((static_cast<std::uint32_t>(virtualKey & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(modifierBits & 0xFFFF));
}

struct WindowMessage {
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
};

// The messages of one Qt event, in order; none for an event that makes none.
std::vector<WindowMessage> MessagesOf(QEvent* event);

// The modifiers in force for an input event's messages. A modifier key counts as held in its own
// press and as released in its own release, as the keyboard state reports it meanwhile.
Qt::KeyboardModifiers ModifiersOf(QEvent* event);

}  // namespace quillon::platform::window
