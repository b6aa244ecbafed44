#pragma once

// The window messages that hooks see. The window layer turns a window's input into them: a key
// press is a key down (a system key down while Alt is held without Ctrl, and for F10), followed
// by one character message per UTF-16 unit it types; a key release that is not an autorepeat is
// a key up; presses, releases and double clicks of the left and right mouse buttons are the
// button messages. The other messages (timer, hot key, caption double click, session end) are
// delivered by the code that sees them happen.

#include <cstdint>

namespace quillon {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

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

// A modifier key, as held while a message is handled. Either Windows logo key is Win.
enum class Modifier : std::uint8_t { Shift = 1, Ctrl = 2, Alt = 4, Win = 8 };

// The modifier keys held: a small set of Modifier.
class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier modifier) : bits_(static_cast<std::uint8_t>(modifier)) {}

    constexpr bool Has(Modifier modifier) const {
        return (bits_ & static_cast<std::uint8_t>(modifier)) != 0;
    }
    constexpr Modifiers operator|(Modifiers other) const {
        Modifiers both;
        both.bits_ = static_cast<std::uint8_t>(bits_ | other.bits_);
        return both;
    }
    constexpr Modifiers Without(Modifiers other) const {
        Modifiers rest;
        rest.bits_ = static_cast<std::uint8_t>(bits_ & ~other.bits_);
        return rest;
    }
    constexpr std::uint8_t Bits() const { return bits_; }

    friend constexpr bool operator==(Modifiers, Modifiers) = default;

private:
    std::uint8_t bits_ = 0;
};

constexpr Modifiers operator|(Modifier a, Modifier b) {
    return Modifiers(a) | Modifiers(b);
}

}  // namespace quillon
