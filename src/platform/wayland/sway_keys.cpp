/*
 * Translates between stored hot-key combinations and the key names of sway's bindsym lines and
 * binding events. SwayKeysOf writes the set modifier bits in the order of kModifiers, each
 * followed by '+', then the key's xkb keysym name. For example, Ctrl and Win with the space key
 * give "Ctrl+Mod4+space". CombinationOfSwayBinding goes the other way: it maps each reported
 * modifier name to a bit, lets the lock names through without a bit, and turns the symbol into a
 * virtual key through its keysym.
 */
#include "platform/wayland/sway_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

#include "platform/core/virtual_keys.h"

namespace quillon::platform::wayland {
namespace {

// One modifier bit with the name written into a binding and up to two names sway may report for
// it; both reported slots are always compared, so a modifier with one name repeats it.
struct ModifierName {
    std::uint32_t bit;
    const char* written;                  // as we write it in a binding
    std::array<const char*, 2> reported;  // as sway may name it in an event
};
// In the order of our descriptions: Ctrl, Shift, Win, Alt.
constexpr std::array<ModifierName, 4> kModifiers = {{
    {kModControl, "Ctrl", {"Control", "Ctrl"}},
    {kModShift, "Shift", {"Shift", "Shift"}},
    {kModWin, "Mod4", {"Mod4", "Super"}},
    {kModAlt, "Mod1", {"Mod1", "Alt"}},
}};
// Lock states that take no part in a combination: Caps Lock and Num Lock.
constexpr std::array<std::string_view, 3> kLockNames = {"Lock", "Caps", "Mod2"};

}  // namespace

std::optional<std::string> SwayKeysOf(const HotKeyCombination& combination) {
    if (IsModifierVirtualKey(combination.virtualKey)) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> keysym = KeysymFromVirtualKey(combination.virtualKey);
    // A keysym of 0 is NoSymbol in xkb, so a key with no mapping is refused as well as one
    // KeysymFromVirtualKey does not know.
    if (!keysym || *keysym == 0) {
        return std::nullopt;
    }
    std::array<char, 64> name{};
    // xkb_keysym_get_name returns the name's length, or -1 when it fails; a name that does not fit
    // the 64 bytes is cut short, not refused.
    if (xkb_keysym_get_name(*keysym, name.data(), name.size()) <= 0) {
        return std::nullopt;
    }
    std::string keys;
    for (const ModifierName& modifier : kModifiers) {
        if ((combination.modifiers & modifier.bit) != 0) {
            keys += modifier.written;
            keys += '+';
        }
    }
    return keys + name.data();
}

std::optional<HotKeyCombination> CombinationOfSwayBinding(
    const std::vector<std::string>& modifierNames, std::string_view symbol) {
    HotKeyCombination combination;
    for (const std::string& name : modifierNames) {
        bool known = false;
        for (const ModifierName& modifier : kModifiers) {
            if (name == modifier.reported[0] || name == modifier.reported[1]) {
                combination.modifiers |= modifier.bit;
                known = true;
            }
        }
        // A lock name makes the entry known without setting a bit, so Caps Lock or Num Lock held
        // during the key press leaves the combination unchanged.
        for (std::string_view lock : kLockNames) {
            known = known || name == lock;
        }
        if (!known) {
            return std::nullopt;
        }
    }
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(std::string(symbol).c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol) {
        return std::nullopt;
    }
    const std::optional<int> virtualKey = VirtualKeyFromKeysym(keysym);
    // A binding on a modifier key alone cannot be stored, the same rule SwayKeysOf keeps on the
    // way out.
    if (!virtualKey || IsModifierVirtualKey(*virtualKey)) {
        return std::nullopt;
    }
    combination.virtualKey = *virtualKey;
    return combination;
}

}  // namespace quillon::platform::wayland
