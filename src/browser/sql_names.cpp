/*
 * Writes the names the program types so that SQL Server reads them as the objects the user chose.
 * NamePart decides for each part between bare and bracketed text, using the regular-identifier and
 * reserved-word checks. AliasPart first lets through an alias the user already bracketed.
 * SchemaToShow decides whether a schema qualifies a name. TypedName, TypedObjectText and
 * TypedFieldName then put schema, name, alias and field together from these parts.
 */
#include "browser/sql_names.h"

#include <algorithm>
#include <iterator>

#include "browser/object_list.h"
#include "db/sql_text.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/core/unicode_rules.h"

namespace quillon::browser {

namespace {

// The reserved keywords of Transact-SQL: as names they must be delimited.
bool IsReservedWord(std::string_view word) {
    // clang-format off
    static constexpr std::string_view kWords[] = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN",
        "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT",
        "CLOSE", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT",
        "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT",
        "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
        "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
        "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT",
        "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR",
        "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT",
        "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN",
        "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT",
        "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL",
        "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET",
        "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN",
        "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ",
        "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN",
        "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA",
        "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE",
        "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME",
        "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP",
        "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE",
        "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR",
        "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT",
    };
    // clang-format on
    return std::any_of(std::begin(kWords), std::end(kWords), [word](std::string_view reserved) {
        // Case is ignored, so "select" counts as reserved just like "SELECT".
        return EqualsIgnoringCase(word, reserved);
    });
}

// A regular identifier of SQL Server, which a join may write without brackets.
bool IsRegularIdentifier(std::string_view name) {
    // Without this check an empty name would skip the loop and the reserved-word test would call
    // it regular.
    if (name.empty()) {
        return false;
    }
    for (std::size_t pos = 0; pos < name.size();) {
        // Read before NextUtf8 advances pos, so only the first character gets the stricter rule.
        const bool first = pos == 0;
        const char32_t c = NextUtf8(name, pos);
        if (c > 0xFFFF) {
            return false;  // supplementary characters are never regular
        }
        const bool letter = IsUnicodeLetter(c);
        // Example: "_id" and "Qty$2" pass these rules, "1st" fails on its first character and
        // "Ship Via" fails on its blank.
        const bool allowed = first ? letter || c == U'_'
                                   : letter || IsUnicodeDecimalDigit(c) || c == U'_' || c == U'@' ||
                                         c == U'#' || c == U'$';
        if (!allowed) {
            return false;
        }
    }
    // A name made only of allowed characters still needs brackets when it is a keyword, such as
    // "Order".
    return !IsReservedWord(name);
}

// A name the user already wrote as SQL Server's delimited identifier: in brackets, every ]
// inside doubled.
bool IsBracketed(std::string_view name) {
    // At least three characters are required, so "[]", which holds no name, is not taken as
    // bracketed.
    if (name.size() < 3 || name.front() != '[' || name.back() != ']') {
        return false;
    }
    const std::string_view inside = name.substr(1, name.size() - 2);
    for (std::size_t pos = 0; pos < inside.size(); ++pos) {
        if (inside[pos] == ']') {
            // A lone ] would end the identifier early, so "[a]b]" is rejected while "[a]]b]" is
            // accepted.
            if (pos + 1 >= inside.size() || inside[pos + 1] != ']') {
                return false;
            }
            // Skips the second ] of a doubled pair so that it is not read as a lone one.
            ++pos;
        }
    }
    return true;
}

}  // namespace

std::string NamePart(std::string_view name) {
    // Only trailing blanks are dropped before the check; a leading blank stays and forces
    // brackets.
    name = TrimTrailingBlanks(name);
    if (name.empty() || IsRegularIdentifier(name)) {
        return std::string(name);
    }
    return db::BracketedNamePart(name);
}

std::string AliasPart(std::string_view alias) {
    alias = TrimBlanks(alias);
    // A bracketed alias is kept as written so it is not bracketed a second time: "[my alias]"
    // stays as it is, while "my alias" gets its brackets from NamePart.
    return IsBracketed(alias) ? std::string(alias) : NamePart(alias);
}

std::string SchemaToShow(std::string_view schema, std::string_view defaultSchema) {
    // Example: "sales" with default "dbo" is shown, and "dbo" with "dbo" gives empty. Any schema
    // with an empty default is shown, and an empty schema gives empty whatever the default.
    schema = TrimTrailingBlanks(schema);
    // Both come from the server's catalog as it spells them, so equal names are equal texts
    // under any collation.
    return schema == TrimTrailingBlanks(defaultSchema) ? std::string() : std::string(schema);
}

std::string TypedName(std::string_view shownSchema, std::string_view name) {
    const std::string schema = NamePart(shownSchema);
    // An empty shown schema, including the blank SchemaToShow gives for the default schema, yields
    // the bare name without a leading dot.
    return schema.empty() ? NamePart(name) : schema + "." + NamePart(name);
}

std::string TypedObjectText(std::string_view shownSchema, std::string_view name,
                            std::string_view alias, std::string_view asClause) {
    // The name's parts go through NamePart and the alias through AliasPart before RowText joins
    // them with the keyword.
    return RowText(TypedName(shownSchema, name), AliasPart(alias), asClause);
}

std::string TypedFieldName(std::string_view typedQualifier, std::string_view field) {
    typedQualifier = TrimTrailingBlanks(typedQualifier);
    // The qualifier is taken as already typed and is not bracketed again; only the field goes
    // through NamePart.
    return typedQualifier.empty() ? NamePart(field)
                                  : std::string(typedQualifier) + "." + NamePart(field);
}

}  // namespace quillon::browser
