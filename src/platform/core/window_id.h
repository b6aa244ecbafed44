#pragma once

#include <cstdint>

namespace quillon {

// A native top-level window of any application (an X window id on X11), the one window type of
// the whole program. 0 means no window.
using WindowId = std::uint64_t;

}  // namespace quillon
