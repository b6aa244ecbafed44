/*
 * Writes and reads the integers and length-prefixed UTF-16 strings of TDS packets, and converts
 * UTF-16LE and code page 1252 bytes to UTF-8. ByteWriter appends to its buffer; each
 * length-prefixed string first reserves its count, then writes the units and patches the count in.
 * ByteReader takes every field through Take, which latches a failure once any read runs past the
 * end, so that read and every later read yields zero or an empty view.
 */
#include "wire.h"

#include <array>

#include "common/utf.h"

namespace catalog_server::tds {

void ByteWriter::U16LE(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U16BE(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::U32LE(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void ByteWriter::U64LE(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Stops before the first code point whose units would pass maxUnits, so a surrogate pair is never
// split. For example, with maxUnits 3, "a😀b" writes 'a' (1) and the emoji (2, total 3), then stops
// before 'b' and returns 3.
std::size_t ByteWriter::Utf16(std::string_view utf8, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextUtf8(utf8, pos);
        if (units + Utf16Units(cp) > maxUnits) {
            break;
        }
        EncodeUtf16(cp, [this](char16_t unit) { U16LE(unit); });
        units += Utf16Units(cp);
    }
    return units;
}

// Longer text is cut silently at 255 units, so the count always fits the placeholder byte that is
// overwritten afterwards.
void ByteWriter::BVarChar(std::string_view utf8) {
    const std::size_t at = out_.size();
    U8(0);
    out_[at] = static_cast<std::uint8_t>(Utf16(utf8, 0xFF));
}

// Works like BVarChar, but with a two-byte little-endian count capped at 0xFFFF.
void ByteWriter::UsVarChar(std::string_view utf8) {
    const std::size_t at = out_.size();
    U16LE(0);
    PatchU16LE(at, static_cast<std::uint16_t>(Utf16(utf8, 0xFFFF)));
}

// The caller must pass an offset whose two bytes are already in out_.
void ByteWriter::PatchU16LE(std::size_t at, std::uint16_t v) {
    out_[at] = static_cast<std::uint8_t>(v);
    out_[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint8_t ByteReader::U8() {
    const ByteView b = Take(1);
    return b.empty() ? 0 : b[0];
}

std::uint16_t ByteReader::U16LE() {
    const ByteView b = Take(2);
    return b.empty() ? 0 : static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint16_t ByteReader::U16BE() {
    const ByteView b = Take(2);
    return b.empty() ? 0 : static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

// After a failed Take, b is empty, the loop never runs, and the result is 0.
std::uint32_t ByteReader::U32LE() {
    const ByteView b = Take(4);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
    }
    return v;
}

std::uint64_t ByteReader::U64LE() {
    const ByteView b = Take(8);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    }
    return v;
}

ByteView ByteReader::Take(std::size_t n) {
    // The test is written as n > size - pos rather than pos + n > size, because pos_ never passes
    // the size, so the subtraction cannot wrap.
    if (!ok_ || n > data_.size() - pos_) {
        ok_ = false;
        return {};
    }
    const ByteView part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
}

// The count is in UTF-16 units, so the reader takes twice as many bytes. A count running past the
// end fails the reader and decodes an empty view.
std::string ByteReader::BVarChar() {
    const std::size_t units = U8();
    return Utf16LeToUtf8(Take(units * 2));
}

std::string ByteReader::UsVarChar() {
    const std::size_t units = U16LE();
    return Utf16LeToUtf8(Take(units * 2));
}

std::string Utf16LeToUtf8(ByteView bytes) {
    std::string out = DecodeUtf16(bytes.size() / 2, [&](std::size_t i) {
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    });
    // A lone trailing byte cannot form a unit, so it becomes one replacement character.
    if (bytes.size() % 2 != 0) {
        AppendUtf8(out, kReplacementCharacter);
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        units += Utf16Units(NextUtf8(utf8, pos));
    }
    return units;
}

std::string Cp1252ToUtf8(ByteView bytes) {
    // 0x80..0x9F differ from Latin-1; the five unassigned positions (0) map to the C1 control of
    // the same value, as Windows converts them.
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        char32_t cp = b;
        if (b >= 0x80 && b <= 0x9F) {
            // For example, byte 0x80 reads kHigh[0] and yields U+20AC, while 0x81 finds 0 and
            // stays U+0081.
            cp = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : b;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace catalog_server::tds
