/*
 * Converts a value read from the database into a record field. AsText and AsWholeNumber turn the
 * variant into text or into a whole number truncated toward zero. InRangeOrZero narrows that
 * number to the field's type. AssignValue picks the conversion by the kind of pointer the target
 * holds.
 */
#include "db/field_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/core/text.h"

namespace quillon::db {

namespace {

std::string AsText(const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*whole);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // Comfortably larger than the shortest round-trip form of any double that to_chars writes
        // here.
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, *real).ptr;
        return std::string(buffer, end);
    }
    // Any other alternative of the variant gives empty text.
    return {};
}

std::optional<double> TextAsNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    // Blanks on both sides are dropped and one leading '+' is skipped, because from_chars accepts
    // neither; " +12.5 " gives 12.5.
    text = TrimTrailingBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed: "12abc" stops early and gives nullopt, as do empty text and
    // a number out of double's range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// The whole number a value stands for, truncated toward zero; nullopt when it has none.
std::optional<std::int64_t> AsWholeNumber(const FieldValue& value) {
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return *whole;
    }
    std::optional<double> real;
    if (const auto* number = std::get_if<double>(&value)) {
        real = *number;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        real = TextAsNumber(*text);
    }
    // Checked against the int64 range before the cast, which would be undefined outside it.
    if (!real || !std::isfinite(*real) || std::fabs(*real) >= 9.2e18) {
        return std::nullopt;
    }
    // Truncation toward zero: -3.7 gives -3, and the text "42.9" gives 42.
    return static_cast<std::int64_t>(std::trunc(*real));
}

template <class Number>
Number InRangeOrZero(std::optional<std::int64_t> whole) {
    // A value outside the target type's range gives 0 rather than wrapping: 300 into a uint8_t
    // gives 0, and so does -1.
    if (!whole || *whole < std::numeric_limits<Number>::min() ||
        *whole > std::numeric_limits<Number>::max()) {
        return 0;
    }
    return static_cast<Number>(*whole);
}

}  // namespace

void AssignValue(FieldTarget target, std::size_t length, const FieldValue& value) {
    if (auto* const* text = std::get_if<std::string*>(&target)) {
        // A fixed-length text field: cut to its length; padding blanks are never kept.
        **text = std::string(TrimTrailingBlanks(CutToCharacters(AsText(value), length)));
    } else if (auto* const* number = std::get_if<std::int32_t*>(&target)) {
        **number = InRangeOrZero<std::int32_t>(AsWholeNumber(value));
    } else if (auto* const* byte = std::get_if<std::uint8_t*>(&target)) {
        **byte = InRangeOrZero<std::uint8_t>(AsWholeNumber(value));
    }
}

}  // namespace quillon::db
