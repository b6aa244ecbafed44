#pragma once

namespace quillon {

// One of the program's own windows or controls, as the window layer knows it (Qt: a widget).
// The logic only passes it around; null means none. A handle says nothing about whether its
// window still exists: the window layer tells the hooks when it goes.
struct OwnWindow;
using WindowHandle = OwnWindow*;

}  // namespace quillon
