/*
 * Parses a list's format text into columns and writes it back with new widths. Parse walks the
 * text once and skips group brackets and what follows a group. Each column must have a width, an
 * alignment letter, an optional indent and modifiers that end in an @picture@. For each column,
 * Parse records where the width's digits lie. WithWidths uses those recorded spans to splice new
 * numbers into the kept text and copies everything else unchanged.
 */
#include "platform/core/list_format.h"

#include <cctype>
#include <charconv>

namespace quillon::platform::window {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text between `open` at `i` and the next `close`; moves `i` past the closing character.
std::optional<std::string> Enclosed(std::string_view text, std::size_t& i, char close) {
    // Also used with `close` equal to the opening character (~header~, @picture@, #3#), since the
    // search starts after `i`; on failure `i` is left where it was.
    const std::size_t end = text.find(close, i + 1);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string inside(text.substr(i + 1, end - i - 1));
    i = end + 1;
    return inside;
}

// The whole text must be the number: "12" gives 12, while "" or "1a" give nothing, and so does a
// value too large for int.
std::optional<int> Number(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<ListFormat> ListFormat::Parse(std::string_view text) {
    ListFormat format;
    format.text_ = std::string(text);
    std::size_t i = 0;
    int groupDepth = 0;
    bool afterGroup = false;
    while (i < text.size()) {
        // Between columns stand group brackets, and after a group its own modifiers and header.
        if (text[i] == '[' || text[i] == ']') {
            groupDepth += text[i] == '[' ? 1 : -1;
            // A "]" without its "[" fails at once; an unclosed "[" fails at the end.
            if (groupDepth < 0) {
                return std::nullopt;
            }
            afterGroup = text[i] == ']';
            ++i;
            continue;
        }
        // afterGroup is set by "]" and stays set until the next digit. Anything between a group's
        // close and the next column is passed over, with ~...~ headers read whole so that a digit
        // inside them is not taken as a width.
        if (afterGroup && !IsDigit(text[i])) {
            if (text[i] != '~') {
                ++i;
            } else if (!Enclosed(text, i, '~')) {
                return std::nullopt;
            }
            continue;
        }
        afterGroup = false;
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        ColumnFormat column;
        const std::size_t widthStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        const std::size_t widthEnd = i;
        const auto width = Number(text.substr(widthStart, widthEnd - widthStart));
        // A width must be followed by an alignment letter, so a text that ends right after digits
        // fails.
        if (!width || i >= text.size()) {
            return std::nullopt;
        }
        // Lower-case letters are accepted and stored upper-case, so "93l" gives alignment 'L'.
        const char alignment = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        if (alignment != 'L' && alignment != 'R' && alignment != 'C' && alignment != 'D') {
            return std::nullopt;
        }
        column.width = *width;
        column.alignment = alignment;
        ++i;
        if (i < text.size() && text[i] == '(') {
            const auto inside = Enclosed(text, i, ')');
            const auto indent = inside ? Number(*inside) : std::nullopt;
            if (!indent) {
                return std::nullopt;
            }
            column.indent = *indent;
        }
        // Modifiers up to and including the picture, which ends the column.
        bool pictured = false;
        // Unknown modifier letters are passed over; a column that reaches the end of the text
        // without an @picture@ fails below.
        while (i < text.size() && !pictured) {
            const char c = text[i];
            if (c == '~') {
                const auto header = Enclosed(text, i, '~');
                if (!header) {
                    return std::nullopt;
                }
                column.header = *header;
            } else if (c == '@') {
                const auto picture = Enclosed(text, i, '@');
                if (!picture) {
                    return std::nullopt;
                }
                column.picture = *picture;
                pictured = true;
            } else if (c == '#' || c == '(') {
                // A field number (#3#) or a modifier's argument: kept, not interpreted.
                if (!Enclosed(text, i, c == '#' ? '#' : ')')) {
                    return std::nullopt;
                }
            } else {
                switch (static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) {
                    case '|':
                        column.rightBorder = true;
                        break;
                    case '_':
                        column.underline = true;
                        break;
                    case 'M':
                        column.resizable = true;
                        break;
                    case 'I':
                        column.icon = true;
                        break;
                    case 'T':
                        column.tree = true;
                        break;
                    default:
                        break;
                }
                ++i;
            }
        }
        if (!pictured) {
            return std::nullopt;
        }
        // A field number right after the picture still belongs to this column.
        if (i < text.size() && text[i] == '#' && !Enclosed(text, i, '#')) {
            return std::nullopt;
        }
        format.columns_.push_back(std::move(column));
        // Only the offset and length of the width digits are kept; for example "93L@s255@" records
        // {0, 2}.
        format.widthSpans_.push_back({widthStart, widthEnd - widthStart});
    }
    if (format.columns_.empty() || groupDepth != 0) {
        return std::nullopt;
    }
    return format;
}

// Copies the text up to each width span, then either the new width or the old digits. Example:
// "93L@s255@20R@n3@" with widths {100} gives "100L@s255@20R@n3@". A negative width is written as
// 0.
std::string ListFormat::WithWidths(const std::vector<int>& widths) const {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t c = 0; c < widthSpans_.size(); ++c) {
        const Span span = widthSpans_[c];
        out.append(text_, copied, span.offset - copied);
        if (c < widths.size()) {
            out += std::to_string(widths[c] < 0 ? 0 : widths[c]);
        } else {
            out.append(text_, span.offset, span.length);
        }
        copied = span.offset + span.length;
    }
    out.append(text_, copied, std::string::npos);
    return out;
}

}  // namespace quillon::platform::window
