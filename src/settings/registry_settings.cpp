/*
 * Converts stored text to field values and back, and reads and writes single named values through
 * the settings store. Names, paths and texts lose their trailing blanks on both the read and the
 * write path. ReadValue scans a key's values in order, and WriteValue cuts each part to the
 * store's byte limits before writing.
 */
#include "settings/registry_settings.h"

#include "platform/core/text.h"

namespace quillon::settings {

// Example: "  -12x" skips two blanks, takes the sign, reads 12, stops at 'x' and gives -12.
// "4294967297" keeps its low 32 bits and gives 1.
std::int64_t NumberFromText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Only the low 32 bits survive the assignment, so wrapping here changes nothing.
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    // The masked value is at most 4294967295, so negating it cannot overflow the 64-bit result.
    const auto value = static_cast<std::int64_t>(magnitude & 0xFFFFFFFFu);
    return negative ? -value : value;
}

std::string StringFieldFromText(std::string_view text, std::size_t length) {
    return std::string(TrimTrailingBlanks(CutToCharacters(text, length)));
}

void AssignStringField(std::string& field, std::string_view text, std::size_t length) {
    field = StringFieldFromText(text, length);
}

// Writing uses the same cut and trim as reading, so a field that is written and then read back
// compares equal.
std::string StringFieldText(const std::string& field, std::size_t length) {
    return StringFieldFromText(field, length);
}

std::string RegistrySettings::ReadValue(std::string_view name, std::string_view keyPath) const {
    // A missing key gives empty text.
    const auto values = store_.ReadKey(TrimTrailingBlanks(keyPath));
    if (!values) {
        return {};
    }
    const std::string_view wanted = TrimTrailingBlanks(name);
    for (const platform::store::StoredValue& value : *values) {
        // A value that would not fit the enumeration's buffers ends the enumeration in an error.
        if (value.name.size() > kMaxNameLength || value.text.size() > kMaxTextLength) {
            return {};
        }
        // The first match wins: of two names that differ only in letter case, the one listed
        // earlier is read.
        if (EqualsIgnoringCase(TrimTrailingBlanks(value.name), wanted)) {
            return std::string(TrimTrailingBlanks(value.text));
        }
    }
    return {};
}

bool RegistrySettings::WriteValue(std::string_view name, std::string_view keyPath,
                                  std::string_view text) {
    // The key path is cut to the name limit of 255 bytes.
    const std::string trimmedName(CutToBytes(TrimTrailingBlanks(name), kMaxNameLength));
    const std::string trimmedPath(CutToBytes(TrimTrailingBlanks(keyPath), kMaxNameLength));
    const std::string trimmedText(CutToBytes(TrimTrailingBlanks(text), kMaxTextLength));
    // Negated because WriteValue reports true on failure while SetValue reports true on success.
    return !store_.SetValue(trimmedPath, trimmedName, trimmedText);
}

}  // namespace quillon::settings
