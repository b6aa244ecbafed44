#pragma once

// UTF-8 inside the server, UTF-16LE on the wire. The emulator keeps its own codec: it is the
// independent peer that checks what the program sends, so it must not share the program's rules.
// Malformed input never stops a conversion; it becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace catalog_server {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at `pos` and moves past it. A bad lead or continuation byte, an overlong
// form, a surrogate or a value above U+10FFFF gives U+FFFD and moves one byte.
inline char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    struct Form {
        std::size_t bytes;
        char32_t bits;
        char32_t smallest;
    };
    const Form form = (lead >> 5) == 0x6    ? Form{2, lead & 0x1Fu, 0x80}
                      : (lead >> 4) == 0xE  ? Form{3, lead & 0x0Fu, 0x800}
                      : (lead >> 3) == 0x1E ? Form{4, lead & 0x07u, 0x10000}
                                            : Form{0, 0, 0};
    if (form.bytes == 0 || text.size() - pos < form.bytes) {
        ++pos;
        return kReplacementCharacter;
    }
    char32_t value = form.bits;
    for (std::size_t k = 1; k < form.bytes; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next >> 6) != 0x2) {
            ++pos;
            return kReplacementCharacter;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < form.smallest || value > 0x10FFFF || surrogate) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += form.bytes;
    return value;
}

inline void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        put(c);
        return;
    }
    int continuation = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static constexpr unsigned kLead[] = {0, 0xC0, 0xE0, 0xF0};
    put(kLead[continuation] | (c >> (6 * continuation)));
    while (continuation-- > 0) {
        put(0x80 | ((c >> (6 * continuation)) & 0x3F));
    }
}

// UTF-16 units the character needs.
inline std::size_t Utf16Units(char32_t c) {
    return c < 0x10000 ? 1 : 2;
}

template <class Emit>
void EncodeUtf16(char32_t c, Emit&& emit) {
    if (c >= 0x10000) {
        const char32_t v = c - 0x10000;
        emit(static_cast<char16_t>(0xD800 | (v >> 10)));
        emit(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
        return;
    }
    emit(static_cast<char16_t>(c));
}

// UTF-16 units unitAt(0 .. count-1) as UTF-8; an unpaired surrogate gives U+FFFD.
template <class UnitAt>
std::string DecodeUtf16(std::size_t count, UnitAt&& unitAt) {
    std::string out;
    out.reserve(count);
    std::size_t i = 0;
    while (i < count) {
        const char32_t unit = unitAt(i++);
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        const bool low = unit >= 0xDC00 && unit < 0xE000;
        if (high && i < count) {
            const char32_t next = unitAt(i);
            if (next >= 0xDC00 && next < 0xE000) {
                ++i;
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, high || low ? kReplacementCharacter : unit);
    }
    return out;
}

inline std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        EncodeUtf16(NextUtf8(text, pos), [&out](char16_t unit) { out.push_back(unit); });
    }
    return out;
}

}  // namespace catalog_server
