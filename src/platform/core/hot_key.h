#pragma once

#include <cstdint>
#include <string>

#include "platform/core/virtual_keys.h"

namespace quillon {

// Modifier bits of a hot-key combination (1 Alt, 2 Ctrl, 4 Shift, 8 Win), the same bits the
// hot-key message carries.
inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModControl = 2;
inline constexpr std::uint32_t kModShift = 4;
inline constexpr std::uint32_t kModWin = 8;
inline constexpr std::uint32_t kModAll = kModAlt | kModControl | kModShift | kModWin;

// A system-wide key combination: modifier bits and the Windows virtual-key code of the main key.
struct HotKeyCombination {
    std::uint32_t modifiers = 0;
    int virtualKey = 0;

    friend bool operator==(const HotKeyCombination&, const HotKeyCombination&) = default;
};

// The sum of the registration bits of the set flags.
inline std::uint32_t ModifierBits(std::uint8_t ctrl, std::uint8_t alt, std::uint8_t shift,
                                  std::uint8_t win) {
    return (alt != 0 ? kModAlt : 0) | (ctrl != 0 ? kModControl : 0) | (shift != 0 ? kModShift : 0) |
           (win != 0 ? kModWin : 0);
}

// The fields of a key combination as the stored records, the hot keys and the recorder all hold
// them: one flag per modifier and the virtual-key code of the main key (0 = none).
struct HotKeyFlags {
    std::uint8_t FLAGCTRL = 0;
    std::uint8_t FLAGALT = 0;
    std::uint8_t FLAGSHIFT = 0;
    std::uint8_t FLAGWIN = 0;
    std::int32_t VK_CODE = 0;

    HotKeyCombination Combination() const {
        return {ModifierBits(FLAGCTRL, FLAGALT, FLAGSHIFT, FLAGWIN), VK_CODE};
    }

    friend bool operator==(const HotKeyFlags&, const HotKeyFlags&) = default;
};

// One stored hot key (the HOTKEY and ROLL records). Only a record with a description counts as
// set; the flags and key code of an unset record are never used.
struct HotKeyRecord : HotKeyFlags {
    std::string HOTKEYNAME;  // description, at most 256 characters ("Win+Space")

    static constexpr std::size_t kNameLength = 256;

    // Set when the description, trailing blanks removed, is not empty.
    bool IsSet() const { return HOTKEYNAME.find_first_not_of(' ') != std::string::npos; }

    friend bool operator==(const HotKeyRecord&, const HotKeyRecord&) = default;
};

// Registration ids of the two hot keys; ROLL takes the id of HOTKEY plus 1.
inline constexpr int kHotKeyId = 101;
inline constexpr int kRollHotKeyId = kHotKeyId + 1;

// Bring to front/back: Win+Space.
inline HotKeyRecord DefaultHotKey() {
    return {{0, 0, 0, 1, vk::kSpace}, "Win+Space"};
}
// Roll up/down: Win+Z.
inline HotKeyRecord DefaultRollHotKey() {
    return {{0, 0, 0, 1, vk::kA + ('Z' - 'A')}, "Win+Z"};
}

}  // namespace quillon
