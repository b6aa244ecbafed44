#pragma once

// Text between the program (UTF-8) and the Win32 calls (UTF-16 in wchar_t, two bytes on
// Windows), through the one UTF-8/UTF-16 conversion of the core.

#include <string>
#include <string_view>

#include "platform/core/unicode.h"

namespace quillon::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t holds UTF-16 units");

inline std::wstring WideFromUtf8(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

inline std::string Utf8FromWide(std::wstring_view text) {
    return DecodeUtf16(text.size(), [&](std::size_t i) { return static_cast<char16_t>(text[i]); });
}

}  // namespace quillon::platform::win32
