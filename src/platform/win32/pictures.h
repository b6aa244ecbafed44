#pragma once

// The program's icons and pictures in the Win32 windows. They are the same SVG files the Qt
// build shows, drawn to PNG at build time and compiled into the program as resources; a path
// such as ":/icons/small_ok.svg" names one.

#include "platform/win32/win32_api.h"

#include <string_view>

#include "platform/core/control_table.h"

namespace quillon::platform::win32 {

// The icon at `side` pixels; null when the program has no such picture.
HICON LoadPictureIcon(std::string_view path, int side);
// Draws the picture scaled into `rect`; nothing when the program has no such picture.
void DrawPicture(HDC dc, const RECT& rect, std::string_view path);
// Frees what LoadPictureIcon made for a control of this kind.
void DestroyPicture(ControlKind kind, HANDLE picture);

}  // namespace quillon::platform::win32
