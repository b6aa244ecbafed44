#pragma once

// Small text rules of T-SQL that need no Unicode tables: trailing blanks, ASCII letter case,
// doubled quote marks. Kept here, not borrowed from the program, for the reason in utf.h.

#include <cstddef>
#include <string>
#include <string_view>

namespace catalog_server {

inline std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// A-Z only: the C library's tolower follows the process locale and could change UTF-8 bytes.
inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// At most `count` characters of a UTF-8 text, never cutting one in two.
inline std::string CutToCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (starts && seen++ == count) {
            break;
        }
    }
    return std::string(text.substr(0, end));
}

// `text` with each `mark` written twice, as T-SQL escapes a quote inside quotes.
inline std::string DoubleEach(std::string_view text, char mark) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        out.append(c == mark ? 2 : 1, c);
    }
    return out;
}

}  // namespace catalog_server
