#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hot_key.h"

namespace quillon::platform::wayland {

// The key combinations that a sway configuration binds in its default mode (bindsym lines and
// bindsym blocks, with its `set $name value` variables put in), as far as a stored combination
// can name them. Bindings of other modes, by key code and of mouse buttons are left out, and so
// are the files it includes (sway's GET_CONFIG gives the main file only).
std::vector<HotKeyCombination> BoundCombinationsOfConfig(std::string_view config);

// The configuration's floating_minimum_size as "W x H" ("0 x 0", sway's automatic minimum, when
// it sets none).
std::string FloatingMinimumSizeOfConfig(std::string_view config);
// The same minimum with no minimum height ("-1"): "75 x 50" gives "75 x -1".
std::string MinimumWithoutHeight(const std::string& minimum);

}  // namespace quillon::platform::wayland
