#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hot_key.h"

namespace quillon::platform::wayland {

// A stored combination in the form of sway's bindsym ("Mod4+space", "Ctrl+Shift+F5"); nullopt
// for a key that has no keysym (a code of 0, or a modifier alone).
std::optional<std::string> SwayKeysOf(const HotKeyCombination& combination);

// The combination that a binding event names: its modifier names ("Mod4", "Control", "Shift",
// "Mod1"; the lock modifiers do not count) and the keysym name of its key. Nullopt when sway
// names a modifier or a key that a stored combination cannot hold.
std::optional<HotKeyCombination> CombinationOfSwayBinding(
    const std::vector<std::string>& modifierNames, std::string_view symbol);

}  // namespace quillon::platform::wayland
