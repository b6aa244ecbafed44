/*
 * Writes single values into connection strings and splits connection strings back into name-value
 * keys. ConnectionStringValue braces a value only when a ";" or a leading "{" would otherwise be
 * misread, doubling each "}" inside. ParseConnectionString undoes exactly that by reading a braced
 * value up to its first lone "}".
 */
#include "platform/core/connection_string_syntax.h"

#include "platform/core/text.h"

namespace quillon {

std::string ConnectionStringValue(std::string_view value) {
    value = TrimTrailingBlanks(value);
    // For example "a;b" becomes "{a;b}" and "{x}" becomes "{{x}}}", while "abc" is returned
    // unchanged.
    if (value.find(';') == std::string_view::npos && !value.starts_with('{')) {
        return std::string(value);
    }
    return "{" + DoubleEach(value, '}') + "}";
}

std::vector<ConnectionStringKey> ParseConnectionString(std::string_view text) {
    std::vector<ConnectionStringKey> keys;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        if (equals == std::string_view::npos || semicolon < equals) {
            // A part without "=" names nothing.
            if (semicolon == std::string_view::npos) {
                break;
            }
            pos = semicolon + 1;
            continue;
        }
        ConnectionStringKey key{std::string(TrimBlanks(text.substr(pos, equals - pos))), {}};
        pos = equals + 1;
        if (pos < text.size() && text[pos] == '{') {
            // Braced value: "}}" stands for "}", a single "}" ends it.
            for (++pos; pos < text.size(); ++pos) {
                if (text[pos] == '}') {
                    if (pos + 1 < text.size() && text[pos + 1] == '}') {
                        key.value += '}';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                key.value += text[pos];
            }
            // Text between the closing brace and the next ";" is dropped, so "K={a}x;L=1" gives K
            // = "a"; an unclosed brace takes the rest of the text as the value.
            const std::size_t end = text.find(';', pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(';', pos);
            key.value = std::string(text.substr(
                pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
            pos = end == std::string_view::npos ? text.size() : end + 1;
        }
        // A key whose name is blank, as in "=x;", is read past but not kept.
        if (!key.name.empty()) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

}  // namespace quillon
