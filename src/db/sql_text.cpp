/*
 * Builds the quoted pieces the catalog queries splice into SQL. For example, O'Neil with trailing
 * blanks gives O''Neil, N'O''Neil' or [O'Neil], and a]b gives [a]]b].
 */
#include "db/sql_text.h"

#include "platform/core/text.h"

namespace quillon::db {

std::string SqlLiteralText(std::string_view name) {
    return DoubleEach(TrimTrailingBlanks(name), '\'');
}

std::string SqlNameLiteral(std::string_view name) {
    return "N'" + SqlLiteralText(name) + "'";
}

std::string BracketedNamePart(std::string_view part) {
    part = TrimTrailingBlanks(part);
    if (part.empty()) {
        return {};
    }
    return "[" + DoubleEach(part, ']') + "]";
}

std::string SqlNumber(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace quillon::db
