/*
 * Builds the join text that a relation of the relations tree types into the editor, and finds
 * which relation a tree row stands for. RelationOfRow maps a tree position to an entry of the
 * relations vector by counting top-level rows. That only works while the tree holds one top-level
 * row per relation, in the vector's order. RelationJoin picks the current and the other side from
 * RELATTYPE and names each side by its alias or else its table name. It renames an other side that
 * clashes with the current one, then writes each column pair through JoinName, which brackets any
 * part SQL Server would not read as a regular identifier.
 */
#include "browser/relation_join.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "browser/text_insertion.h"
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
        // Case is ignored, so "order" and "Order" count as reserved just like "ORDER".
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
        // Taken before NextUtf8 moves pos past the character, so only the first character gets the
        // stricter rule.
        const bool first = pos == 0;
        const char32_t c = NextUtf8(name, pos);
        if (c > 0xFFFF) {
            return false;  // supplementary characters are never regular
        }
        const bool letter = IsUnicodeLetter(c);
        // Example: "_Total" and "Order#2" pass these rules, "2nd" fails on its first character and
        // "Unit Price" fails on its blank.
        const bool allowed = first ? letter || c == U'_'
                                   : letter || IsUnicodeDecimalDigit(c) || c == U'_' || c == U'@' ||
                                         c == U'#' || c == U'$';
        if (!allowed) {
            return false;
        }
    }
    // Checked last, on the whole name: "Order" passes the character rules but is reserved, so it
    // gets brackets.
    return !IsReservedWord(name);
}

// Whether SQL Server could take the two names for one; letter case does not tell them apart
// under the usual collations.
bool SameName(std::string_view a, std::string_view b) {
    // A difference of case alone, such as "e" and "E", still counts as the same name here.
    return EqualsFoldingCase(a, b);
}

std::string_view ListedAlias(const Queue<ObjectRow>& objects, std::int32_t objectId) {
    // When At yields no row, the table gets no alias and the join is not refused.
    const ObjectRow* row = objects.At(objects.Find(&ObjectRow::OBJECT_ID, objectId));
    return row != nullptr ? std::string_view(row->OBJ_ALIAS) : std::string_view();
}

}  // namespace

std::string JoinName(std::string_view name) {
    // Trailing blanks are dropped first, so "Orders   " is written bare just like "Orders".
    name = TrimTrailingBlanks(name);
    if (name.empty() || IsRegularIdentifier(name)) {
        return std::string(name);
    }
    return db::BracketedNamePart(name);
}

const db::RelationRow* RelationOfRow(const Queue<RelationDetailRow>& tree,
                                     std::span<const db::RelationRow> relations, int position) {
    // Positions are 1-based, as the counting loop below shows, and a position without a row maps
    // to no relation.
    if (tree.At(position) == nullptr) {
        return nullptr;
    }
    std::size_t tableRows = 0;
    // Counts the top-level rows, LEVEL 1 when open or -1 when closed, up to and including this
    // position; the n-th such row is the n-th relation. Example: levels -1, -2, 3, -1, -2 give a
    // count of 2 at position 5, so relations[1].
    for (int row = 1; row <= position; ++row) {
        if (std::abs(tree.At(row)->LEVEL) == 1) {
            ++tableRows;
        }
    }
    // A count of 0 (no table row at or above the position) or one beyond the vector (relations
    // freed or out of step) gives null.
    return tableRows >= 1 && tableRows <= relations.size() ? &relations[tableRows - 1] : nullptr;
}

std::string RelationJoin(const db::RelationRow& relation, const JoinAliases& aliases,
                         bool withComma) {
    // When this table holds the foreign key, the current side is the F table and the other side is
    // the R table; otherwise it is the reverse.
    const bool holdsKey = relation.RELATTYPE == db::RelationRow::kHoldsForeignKey;
    const std::string_view currentTable =
        TrimTrailingBlanks(holdsKey ? relation.FTABLENAME : relation.RTABLENAME);
    const std::string_view otherTable =
        TrimTrailingBlanks(holdsKey ? relation.RTABLENAME : relation.FTABLENAME);
    // Aliases are typed by the user: blanks around them are not part of the name SQL Server sees.
    const std::string_view currentAlias = TrimBlanks(aliases.current);
    const std::string_view currentSide = currentAlias.empty() ? currentTable : currentAlias;
    // Without a name for either side no qualifier can be written, so there is no join.
    if (otherTable.empty() || currentSide.empty()) {
        return {};
    }
    std::string otherAlias(TrimBlanks(aliases.other));
    // Two sides of one name would be the same table to the server (and an error).
    if (SameName(otherAlias.empty() ? otherTable : otherAlias, currentSide)) {
        otherAlias = std::string(currentSide) + "2";
    }
    // Each side is qualified by its alias when it has one, else by its table's name, the name a
    // FROM clause exposes.
    const std::string otherQualifier = JoinName(otherAlias.empty() ? otherTable : otherAlias);
    const std::string currentQualifier = JoinName(currentSide);

    std::string conditions;
    for (std::size_t i = 0; i < db::RelationRow::kSlots; ++i) {
        const std::string_view foreign = TrimTrailingBlanks(relation.FNAME[i]);
        const std::string_view referenced = TrimTrailingBlanks(relation.RNAME[i]);
        if (foreign.empty() && referenced.empty()) {
            continue;  // the slots beyond the key
        }
        if (foreign.empty() || referenced.empty()) {
            return {};  // a column that could not be named: half a join would mislead
        }
        if (!conditions.empty()) {
            conditions += " AND ";
        }
        // The other side's column comes first. When Orders holds a key to Customers this gives
        // "Customers.CustomerID = Orders.CustomerID".
        conditions += otherQualifier + "." + JoinName(holdsKey ? referenced : foreign) + " = " +
                      currentQualifier + "." + JoinName(holdsKey ? foreign : referenced);
    }
    // Reached when every slot was blank: a relation without a column pair gives no join.
    if (conditions.empty()) {
        return {};
    }
    // The other table with its keyword and alias goes before ON; withComma is passed on to
    // ObjectText.
    return ObjectText(
        RowText(JoinName(otherTable), JoinName(otherAlias), aliases.asClause) + " ON " + conditions,
        withComma);
}

std::string RelationJoin(const db::RelationRow& relation, const Queue<ObjectRow>& objects,
                         std::string_view asClause, bool withComma) {
    const bool holdsKey = relation.RELATTYPE == db::RelationRow::kHoldsForeignKey;
    // The current side's object id is FKEYID when this table holds the key, else RKEYID, mirroring
    // the choice of table names in the overload above.
    return RelationJoin(
        relation,
        {ListedAlias(objects, holdsKey ? relation.FKEYID : relation.RKEYID),
         ListedAlias(objects, holdsKey ? relation.RKEYID : relation.FKEYID), asClause},
        withComma);
}

}  // namespace quillon::browser
