/*
 * Answers Unicode letter and digit questions and folds case by binary search over sorted tables of
 * code ranges and simple case folds. The UTF-8 comparisons build on this, reading one code point
 * at a time from each side and comparing them folded.
 */
#include "platform/core/unicode_rules.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/core/unicode.h"

namespace quillon {
namespace {

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

struct CaseFold {
    std::uint32_t from;
    std::uint32_t to;
};

#include "platform/core/unicode_tables.inc"

template <std::size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
    // upper_bound finds the first range that starts after c. c lies inside a range only if the
    // range before it ends at or after c, which needs the ranges sorted by their first code.
    const auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                     [](char32_t value, const CodeRange& r) { return value < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

}  // namespace

bool IsUnicodeLetter(char32_t c) {
    return InRanges(kLetterRanges, c);
}

bool IsUnicodeDecimalDigit(char32_t c) {
    return InRanges(kDecimalDigitRanges, c);
}

char32_t FoldCase(char32_t c) {
    // ASCII is folded directly, without searching the table.
    if (c < 0x80) {
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    }
    const auto it = std::lower_bound(std::begin(kSimpleCaseFolds), std::end(kSimpleCaseFolds), c,
                                     [](const CaseFold& f, char32_t value) { return f.from < value; });
    return it != std::end(kSimpleCaseFolds) && it->from == c ? it->to : c;
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        AppendUtf8(folded, FoldCase(NextUtf8(text, pos)));
    }
    return folded;
}

bool EqualsFoldingCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldCase(NextUtf8(a, i)) != FoldCase(NextUtf8(b, j))) {
            return false;
        }
    }
    // Both texts must be used up together, so a text that is only a prefix of the other is not
    // equal.
    return i == a.size() && j == b.size();
}

bool StartsWithFoldingCase(std::string_view text, std::string_view prefix) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < prefix.size()) {
        if (i == text.size() || FoldCase(NextUtf8(text, i)) != FoldCase(NextUtf8(prefix, j))) {
            return false;
        }
    }
    return true;
}

}  // namespace quillon
