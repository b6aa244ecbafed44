#pragma once

#include <string_view>
#include <vector>

#include "platform/core/hot_key.h"

namespace quillon::platform::wayland {

// The key combinations that a sway configuration binds in its default mode (bindsym lines and
// bindsym blocks, with its `set $name value` variables put in), as far as a stored combination
// can name them. Bindings of other modes, by key code and of mouse buttons are left out.
std::vector<HotKeyCombination> BoundCombinationsOfConfig(std::string_view config);

}  // namespace quillon::platform::wayland
