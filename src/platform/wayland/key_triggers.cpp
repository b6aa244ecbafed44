/*
 * Converts hot key combinations between the program's virtual keys with modifier bits and three
 * desktop forms: portal trigger strings such as CTRL+ALT+key, GSettings accelerators such as
 * <Control><Alt>key, and KDE's Qt key numbers with modifier bits. The text forms name the key by
 * its XKB keysym name. Reading accepts several spellings of each modifier and ignores case. Each
 * reader returns no value on anything it cannot map, and every form refuses a modifier key as the
 * main key.
 */
#include "platform/wayland/key_triggers.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

#include "platform/core/text.h"
#include "platform/core/virtual_keys.h"

namespace quillon::platform::wayland {
namespace {

std::string KeyName(int virtualKey) {
    const std::optional<std::uint32_t> keysym = KeysymFromVirtualKey(virtualKey);
    // Empty for key 0, a modifier key or a key with no keysym, so callers treat an empty name as
    // unmappable.
    if (virtualKey == 0 || IsModifierVirtualKey(virtualKey) || !keysym) {
        return {};
    }
    std::array<char, 64> name{};
    // A nonpositive result means xkb could not name the keysym.
    if (xkb_keysym_get_name(*keysym, name.data(), name.size()) <= 0) {
        return {};
    }
    return name.data();
}

std::optional<int> KeyFromName(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const std::string text(name);
    // Exact spelling first: "a" and "A" are both letters, but "Page_Up" must not become
    // some other symbol whose name differs only in case.
    xkb_keysym_t keysym = xkb_keysym_from_name(text.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) {
        keysym = xkb_keysym_from_name(text.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    }
    if (keysym == XKB_KEY_NoSymbol) {
        return std::nullopt;
    }
    const std::optional<int> key = VirtualKeyFromKeysym(keysym);
    // A name that resolves to a modifier key cannot be the main key.
    if (!key || IsModifierVirtualKey(*key)) {
        return std::nullopt;
    }
    return key;
}

struct ModifierName {
    const char* name;
    std::uint32_t bit;
};

// Written in this order; the first name of each bit is the one written.
constexpr std::array<ModifierName, 4> kPortalModifiers = {{
    {"CTRL", kModControl},
    {"ALT", kModAlt},
    {"SHIFT", kModShift},
    {"LOGO", kModWin},
}};

// Only the first four entries are ever written; the rest are aliases accepted when reading.
constexpr std::array<ModifierName, 9> kAcceleratorModifiers = {{
    {"Control", kModControl},
    {"Shift", kModShift},
    {"Alt", kModAlt},
    {"Super", kModWin},
    {"Ctrl", kModControl},
    {"Primary", kModControl},
    {"Shft", kModShift},
    {"Mod1", kModAlt},
    {"Mod4", kModWin},
}};

// Matching ignores case and the first match wins, so Ctrl, ctrl and CTRL all give the control bit.
std::optional<std::uint32_t> ModifierBit(std::string_view name, const auto& table) {
    for (const ModifierName& modifier : table) {
        if (EqualsIgnoringCase(name, modifier.name)) {
            return modifier.bit;
        }
    }
    return std::nullopt;
}

// Qt's modifier bits in a key number (Qt::KeyboardModifier).
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
constexpr int kQtAlt = 0x08000000;
constexpr int kQtMeta = 0x10000000;
// Marks a keypad key; it is carried beside the modifiers but never maps to a modifier bit.
constexpr int kQtKeypad = 0x20000000;

constexpr std::array<std::pair<std::uint32_t, int>, 4> kQtModifiers = {{
    {kModShift, kQtShift},
    {kModControl, kQtControl},
    {kModAlt, kQtAlt},
    {kModWin, kQtMeta},
}};

}  // namespace

int KdeShortcutKey(HotKeyCombination combination) {
    if (combination.virtualKey == 0 || IsModifierVirtualKey(combination.virtualKey)) {
        return 0;
    }
    // Takes the first row for this key that has a Qt key and adds the keypad bit when that row is
    // on the keypad; with no such row the result is 0.
    for (const VirtualKey& row : RowsOfVirtualKey(combination.virtualKey)) {
        if (row.qtKey == 0) {
            continue;
        }
        int key = row.qtKey | (row.keypad ? kQtKeypad : 0);
        for (const auto& [bit, qtBit] : kQtModifiers) {
            if ((combination.modifiers & bit) != 0) {
                key |= qtBit;
            }
        }
        return key;
    }
    return 0;
}

std::optional<HotKeyCombination> CombinationFromKdeShortcutKey(int key) {
    constexpr int kAllModifiers = kQtShift | kQtControl | kQtAlt | kQtMeta | kQtKeypad;
    // Every modifier bit and the keypad bit are masked off to find the bare Qt key; the keypad bit
    // still picks which row matches.
    const std::optional<int> virtualKey =
        VirtualKeyFromQtKey(key & ~kAllModifiers, (key & kQtKeypad) != 0);
    if (!virtualKey || IsModifierVirtualKey(*virtualKey)) {
        return std::nullopt;
    }
    HotKeyCombination combination{0, *virtualKey};
    for (const auto& [bit, qtBit] : kQtModifiers) {
        if ((key & qtBit) != 0) {
            combination.modifiers |= bit;
        }
    }
    return combination;
}

std::string PortalTrigger(HotKeyCombination combination) {
    std::string key = KeyName(combination.virtualKey);
    if (key.empty()) {
        return {};
    }
    std::string trigger;
    // Modifiers come out in table order, whatever order they were set in: control, alt and shift
    // give CTRL+ALT+SHIFT+ followed by the key name.
    for (const ModifierName& modifier : kPortalModifiers) {
        if ((combination.modifiers & modifier.bit) != 0) {
            trigger += modifier.name;
            trigger += '+';
        }
    }
    return trigger + key;
}

std::optional<HotKeyCombination> CombinationFromPortalTrigger(std::string_view trigger) {
    HotKeyCombination combination;
    while (true) {
        const std::size_t plus = trigger.find('+');
        // A last part that is "+" itself would be a key named plus: XKB calls it "plus".
        if (plus == std::string_view::npos) {
            break;
        }
        const std::optional<std::uint32_t> bit =
            ModifierBit(trigger.substr(0, plus), kPortalModifiers);
        // An unknown modifier, or one given twice as in CTRL+CTRL+x, refuses the whole trigger.
        if (!bit || (combination.modifiers & *bit) != 0) {
            return std::nullopt;
        }
        combination.modifiers |= *bit;
        trigger.remove_prefix(plus + 1);
    }
    // Whatever follows the last plus is the key; an empty remainder, as after a trailing plus,
    // gives no key.
    const std::optional<int> key = KeyFromName(trigger);
    if (!key) {
        return std::nullopt;
    }
    combination.virtualKey = *key;
    return combination;
}

std::string GSettingsAccelerator(HotKeyCombination combination) {
    std::string key = KeyName(combination.virtualKey);
    if (key.empty()) {
        return {};
    }
    std::string accelerator;
    // Written as <Control><Shift><Alt><Super> prefixes in that order, each only when its bit is
    // set.
    for (std::size_t i = 0; i < 4; ++i) {
        const ModifierName& modifier = kAcceleratorModifiers[i];
        if ((combination.modifiers & modifier.bit) != 0) {
            accelerator += '<';
            accelerator += modifier.name;
            accelerator += '>';
        }
    }
    return accelerator + key;
}

std::optional<HotKeyCombination> CombinationFromGSettingsAccelerator(std::string_view accelerator) {
    HotKeyCombination combination;
    // Modifier names are read from each leading angle-bracket group; a repeated modifier is merged
    // rather than refused, unlike in portal triggers.
    while (!accelerator.empty() && accelerator.front() == '<') {
        const std::size_t close = accelerator.find('>');
        // An unclosed bracket, as in <Control, gives no combination.
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<std::uint32_t> bit =
            ModifierBit(accelerator.substr(1, close - 1), kAcceleratorModifiers);
        if (!bit) {
            return std::nullopt;
        }
        combination.modifiers |= *bit;
        accelerator.remove_prefix(close + 1);
    }
    const std::optional<int> key = KeyFromName(accelerator);
    if (!key) {
        return std::nullopt;
    }
    combination.virtualKey = *key;
    return combination;
}

}  // namespace quillon::platform::wayland
