#pragma once

// Paths as UTF-8 text on every system: the program keeps text in UTF-8, while a path made from a
// narrow string means the ANSI code page on Windows. These two are the only crossings.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillon {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace quillon
