#pragma once

// UTF-8 text as the wide characters of the Win32 calls, and back.

#include <string>
#include <string_view>

namespace quillon::platform::win32 {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace quillon::platform::win32
