#pragma once

// Character classes and letter case of every script, from the Unicode Character Database, so that
// names in Greek, Cyrillic or German compare as their readers expect without a toolkit or locale.

#include <string>
#include <string_view>

namespace quillon {

// A letter of any script (general category L*).
bool IsUnicodeLetter(char32_t c);
// A decimal digit of any script (general category Nd).
bool IsUnicodeDecimalDigit(char32_t c);
// The simple case folding of a character (one character for one): 'A' gives 'a', 'Σ' and 'ς'
// give 'σ'; a character without a folding is itself.
char32_t FoldCase(char32_t c);

// The UTF-8 text with every character case folded.
std::string FoldCase(std::string_view text);
// Whether two UTF-8 texts are equal when letter case is ignored in every script.
bool EqualsFoldingCase(std::string_view a, std::string_view b);
// Whether `text` begins with `prefix`, letter case ignored in every script.
bool StartsWithFoldingCase(std::string_view text, std::string_view prefix);

}  // namespace quillon
