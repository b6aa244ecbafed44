#pragma once

// Hot keys in the forms the Wayland desktops take them. The preferences keep Windows virtual-key
// codes and modifier bits; each desktop names a combination in its own text:
// - the GlobalShortcuts portal: "CTRL+SHIFT+F5", "LOGO+space" (modifiers in capitals, then the
//   XKB name of the key's symbol);
// - GSettings accelerators (GNOME's shortcut settings): "<Control><Shift>F5", "<Super>space";
// - KDE's shortcut keys (KGlobalAccel): a Qt key number with Qt's modifier bits.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/hot_key.h"

namespace quillon::platform::wayland {

// Empty when the combination has no main key, or a key that has no symbol.
std::string PortalTrigger(HotKeyCombination combination);
// Modifiers in any order and letter case; the key by its XKB name (case of letters ignored).
std::optional<HotKeyCombination> CombinationFromPortalTrigger(std::string_view trigger);

std::string GSettingsAccelerator(HotKeyCombination combination);
// Also the spellings GTK accepts for the same modifiers (<Ctrl>, <Primary>, <Mod1>, <Mod4>).
std::optional<HotKeyCombination> CombinationFromGSettingsAccelerator(std::string_view accelerator);

// 0 when the combination has no main key, or a key Qt has no number for.
int KdeShortcutKey(HotKeyCombination combination);
std::optional<HotKeyCombination> CombinationFromKdeShortcutKey(int key);

}  // namespace quillon::platform::wayland
