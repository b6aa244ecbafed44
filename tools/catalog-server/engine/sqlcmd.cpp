/*
 * Expands sqlcmd syntax in a script one line at a time. Expand hands each directive line to
 * Directive and replaces every $(Name) with the value stored in variables_. Directive writes
 * :setvar values into variables_. Expand never clears that map, so later calls on the same object
 * still see earlier definitions.
 */
#include "sqlcmd.h"

#include <cctype>

#include "text.h"

namespace catalog_server {

// Lines are counted from 1 and used as the position of every warning and error. Directive lines
// are handed to Directive and then emptied. On other lines each $(Name) is replaced, and the
// inserted value is not scanned again. Returns nullopt at the first undefined variable or failing
// directive.
std::optional<std::string> SqlcmdScript::Expand(std::string_view text, const std::string& file,
                                                std::vector<ScriptWarning>& warnings,
                                                std::optional<LoadError>& error) {
    std::string out;
    out.reserve(text.size());
    int line = 1;
    // Using pos <= size gives the last line its own pass, even when it has no newline or is the
    // empty line after a trailing one.
    for (std::size_t pos = 0; pos <= text.size(); ++line) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view content = text.substr(pos, end - pos);
        const std::size_t lead = content.find_first_not_of(" \t");
        // A letter must follow the colon, so a line such as ": x" stays SQL text.
        if (lead != std::string_view::npos && content[lead] == ':' && lead + 1 < content.size() &&
            std::isalpha(static_cast<unsigned char>(content[lead + 1]))) {
            if (!Directive(content.substr(lead + 1), file, line, warnings, error)) {
                return std::nullopt;
            }
            // Only the text is dropped; its newline is still written below, so output line numbers
            // match the input.
            content = {};
        }
        for (std::size_t i = 0; i < content.size(); ++i) {
            // A $( with no later ')' on the same line is copied as plain text.
            const std::size_t close = content.find(')', i + 2);
            if (content.compare(i, 2, "$(") != 0 || close == std::string_view::npos) {
                out += content[i];
                continue;
            }
            const std::string name(content.substr(i + 2, close - i - 2));
            // Names match case-insensitively: after :setvar db x, both $(DB) and $(db) become x.
            const auto value = variables_.find(UpperText(name));
            if (value == variables_.end()) {
                error = LoadError{
                    file, line,
                    "the scripting variable '" + name + "' is not defined (sqlcmd :setvar)"};
                return std::nullopt;
            }
            out += value->second;
            // i moves to the ')', and the loop's ++i steps past it.
            i = close;
        }
        if (end < text.size()) {
            out += '\n';
        }
        pos = end + 1;
    }
    return out;
}

// The upper-cased first word picks the directive. Any directive other than SETVAR or ON adds a
// warning and returns true, so loading goes on. Only a :setvar without a name fails.
bool SqlcmdScript::Directive(std::string_view directive, const std::string& file, int line,
                             std::vector<ScriptWarning>& warnings,
                             std::optional<LoadError>& error) {
    const std::size_t space = directive.find_first_of(" \t");
    const std::string word = UpperText(directive.substr(0, space));
    std::string_view rest =
        space == std::string_view::npos ? std::string_view() : directive.substr(space);
    const auto trim = [](std::string_view s) {
        const std::size_t from = s.find_first_not_of(" \t\r");
        const std::size_t to = s.find_last_not_of(" \t\r");
        return from == std::string_view::npos ? std::string_view() : s.substr(from, to - from + 1);
    };
    rest = trim(rest);
    if (word == "SETVAR") {
        const std::size_t gap = rest.find_first_of(" \t");
        const std::string name(rest.substr(0, gap));
        std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trim(rest.substr(gap));
        // Only one pair of surrounding quotes is removed, so :setvar Db "Cat A" stores Cat A under
        // DB.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (name.empty()) {
            error = LoadError{file, line, ":setvar needs a variable name"};
            return false;
        }
        // A repeated :setvar replaces the earlier value.
        variables_[UpperText(name)] = std::string(value);
    } else if (word != "ON") {  // :on error exit|ignore
        warnings.push_back(
            ScriptWarning{file, line,
                          "skipped sqlcmd directive :" + std::string(trim(directive)) +
                              " (not part of the catalog)"});
    }
    return true;
}

}  // namespace catalog_server
