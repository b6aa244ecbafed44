/*
 * Works out the columns a SELECT yields (names, types, nullability and collation) by walking its
 * tokens without running it. Query splits off CTEs and UNION, EXCEPT or INTERSECT branches. Select
 * reads FROM into Source lists through JoinedSources, Joins, Primary and Pivot, then types each
 * item with Expression. A failure throws Refusal, which ReadQueryShape and TypeExpression turn
 * into a ShapeError, and columns whose type cannot be worked out are recorded in beyond. outer_ is
 * a stack of source lists that nested subqueries can see, pushed and popped around the items and
 * the right side of each join; namedLater_ says whether a column may be left unnamed because a
 * name list follows.
 */
#include "query_shape.h"

#include "query_shape_reader.h"
#include "text.h"

namespace catalog_server {
namespace shape {

std::vector<ColumnDef> ShapeReader::Query(std::size_t from, std::size_t to) {
    std::size_t p = from;
    // The CTEs are read and stored first, so every branch and subquery below can refer to them by
    // name.
    if (T(p).IsWord("WITH")) {
        p = CommonTables(p + 1, to);
    }
    // ORDER BY and OPTION belong to the whole query, not to its last branch, so branches are
    // looked for only before them.
    const std::size_t end = Find(p, to, {"ORDER", "OPTION"}).value_or(to);
    std::size_t branchEnd = Find(p, end, {"UNION", "EXCEPT", "INTERSECT"}).value_or(end);
    std::vector<ColumnDef> columns = Select(p, branchEnd);
    // Further branches: names come from the first, types by precedence over all, and a
    // column is nullable when any branch's is. A recursive CTE's branch refers to the CTE
    // itself and is left to the first.
    while (branchEnd < end) {
        // Skips the set operator and an optional ALL.
        std::size_t from = branchEnd + 1;
        if (T(from).IsWord("ALL")) {
            ++from;
        }
        branchEnd = Find(from, end, {"UNION", "EXCEPT", "INTERSECT"}).value_or(end);
        std::vector<ColumnDef> more;
        // Any refusal in a later branch drops that branch from the typing. A recursive CTE's own
        // name is not yet in commonTables_, so its recursive branch is refused here and the first
        // branch alone decides.
        try {
            more = NamedLater(true, from, branchEnd);  // names come from the first
        } catch (const Refusal&) {
            continue;
        }
        for (std::size_t i = 0; i < columns.size() && i < more.size(); ++i) {
            if (more[i].type.name.empty()) {  // a bare NULL takes the other branches' type
                columns[i].nullable = true;
                continue;
            }
            // When the first branch was a bare NULL it has no type yet, so the other branch's type
            // is taken as it is; otherwise Common picks by precedence.
            const Typed both = columns[i].type.name.empty()
                                   ? AsTyped(more[i])
                                   : Common(AsTyped(columns[i]), AsTyped(more[i]));
            columns[i].type = both.type;
            columns[i].nullable = columns[i].nullable || both.nullable;
        }
    }
    for (ColumnDef& c : columns) {
        if (c.type.name.empty()) {
            // Example: SELECT NULL UNION SELECT NULL leaves no type on any branch, so the column
            // ends up as a nullable int.
            c.type = Of("int").type;  // NULL alone is an int
        }
    }
    return columns;
}

Typed ShapeReader::AsTyped(const ColumnDef& c) {
    Typed t;
    t.type = c.type;
    t.nullable = c.nullable;
    t.collation = c.collation;
    return t;
}

// Uses the line of the token at the failure point; the whole read unwinds to ReadQueryShape or
// TypeExpression.
void ShapeReader::Refuse(std::size_t at, std::string reason) const {
    throw Refusal{T(at).line, std::move(reason)};
}

void ShapeReader::RefuseSyntax(std::size_t at) const {
    // Past the statement's last token there is no token text to quote, so the end-of-statement
    // wording is used.
    Refuse(at, at >= end_ ? std::string("Incorrect syntax near the end of the statement.")
                          : "Incorrect syntax near '" + T(at).text + "'.");
}

// Notes that something is beyond what can be typed and returns a Typed marked unknown; callers
// then fall back to nvarchar(4000).
Typed ShapeReader::Beyond(std::size_t at, const std::string& what) {
    beyond.emplace_back(T(at).line, what);
    Typed t;
    t.known = false;
    return t;
}

// open is expected at "("; returns the index just past its matching ")". Example: tokens ( a ( b )
// ) starting at 0 give 6. Reaching to while still inside parentheses is refused.
std::size_t ShapeReader::AfterParens(std::size_t open, std::size_t to) const {
    int depth = 0;
    std::size_t k = open;
    do {
        depth += T(k).IsOp("(") ? 1 : T(k).IsOp(")") ? -1 : 0;
        ++k;
    } while (depth > 0 && k < to);
    if (depth != 0) {
        Refuse(open, "missing ')'");
    }
    return k;
}

std::optional<std::size_t> ShapeReader::Find(std::size_t from, std::size_t to,
                                             std::initializer_list<const char*> words) const {
    // Matches only at parenthesis depth zero, so a FROM or UNION inside a subquery is not taken as
    // one of this query's clauses.
    return FirstOutsideParens(from, to, [&](const Token& t) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return t.IsWord(w); });
    });
}

std::vector<std::size_t> ShapeReader::SplitCommas(std::size_t from, std::size_t to) const {
    // Returns each item's start plus a last entry of to + 1, so item i spans [cuts[i], cuts[i+1] -
    // 1). Example: "a , b" from 0 to 3 gives {0, 2, 4}, items [0,1) and [2,3). An empty range
    // gives one empty item.
    std::vector<std::size_t> cuts{from};
    for (std::size_t k = from;;) {
        const auto comma = FirstOutsideParens(k, to, [](const Token& t) { return t.IsOp(","); });
        if (!comma) {
            break;
        }
        cuts.push_back(*comma + 1);
        k = *comma + 1;
    }
    cuts.push_back(to + 1);
    return cuts;
}

std::vector<std::string> ShapeReader::NameList(std::size_t& p, std::size_t to) {
    std::vector<std::string> names;
    const std::size_t close = AfterParens(p, to);
    // Takes every name between the parentheses and skips commas; p is left just past ")".
    for (std::size_t k = p + 1; k + 1 < close; ++k) {
        if (T(k).IsName()) {
            names.push_back(T(k).text);
        }
    }
    p = close;
    return names;
}

void ShapeReader::Rename(std::vector<ColumnDef>& columns, const std::vector<std::string>& names) {
    // Only the first names.size() columns are renamed; extra names are ignored and extra columns
    // keep their names.
    for (std::size_t i = 0; i < names.size() && i < columns.size(); ++i) {
        columns[i].name = names[i];
    }
}

std::vector<ColumnDef> ShapeReader::NamedLater(bool named, std::size_t from, std::size_t to) {
    // Saves and restores the outer flag, so a nested query's setting does not leak into the query
    // that contains it.
    const bool outer = namedLater_;
    namedLater_ = named;
    std::vector<ColumnDef> columns = Query(from, to);
    namedLater_ = outer;
    return columns;
}

std::size_t ShapeReader::CommonTables(std::size_t p, std::size_t to) {
    for (;;) {
        if (T(p).IsWord("XMLNAMESPACES") && T(p + 1).IsOp("(")) {
            // WITH XMLNAMESPACES adds no table, and a comma after it may lead into ordinary CTEs.
            p = AfterParens(p + 1, to);  // prefixes for XML methods, no table
            if (!T(p).IsOp(",")) {
                return p;
            }
            ++p;
            continue;
        }
        if (!T(p).IsName()) {
            RefuseSyntax(p);
        }
        const std::string name = T(p++).text;
        std::vector<std::string> names;
        if (T(p).IsOp("(")) {
            names = NameList(p, to);
        }
        if (!T(p).IsWord("AS") || !T(p + 1).IsOp("(")) {
            RefuseSyntax(p);
        }
        const std::size_t close = AfterParens(p + 1, to);
        // A CTE with a column list may leave its inner columns unnamed, since Rename names them
        // next.
        std::vector<ColumnDef> columns = NamedLater(!names.empty(), p + 2, close - 1);
        Rename(columns, names);
        // Stored under the folded name; a later CTE, and the main query, can then read it through
        // Primary.
        commonTables_[FoldName(name)] = std::move(columns);
        p = close;
        // Returns the index of the first token after the last CTE, where the main query starts.
        if (!T(p).IsOp(",")) {
            return p;
        }
        ++p;
    }
}

std::vector<ColumnDef> ShapeReader::Select(std::size_t from, std::size_t to) {
    std::size_t p = from;
    if (!T(p).IsWord("SELECT")) {
        RefuseSyntax(p);
    }
    ++p;
    while (T(p).IsWord("DISTINCT") || T(p).IsWord("ALL")) {
        ++p;
    }
    // TOP takes a number, a variable or a parenthesized expression, with optional PERCENT and WITH
    // TIES; none of these affect the columns.
    if (T(p).IsWord("TOP")) {
        const Token& count = T(p + 1);
        if (!count.IsOp("(") && count.kind != TokenKind::Number &&
            count.kind != TokenKind::Variable) {
            RefuseSyntax(p + 1);
        }
        p = count.IsOp("(") ? AfterParens(p + 1, to) : p + 2;
        if (T(p).IsWord("PERCENT")) {
            ++p;
        }
        if (T(p).IsWord("WITH") && T(p + 1).IsWord("TIES")) {
            p += 2;
        }
    }
    // The items run up to the first clause word at depth zero; without one they run to the end of
    // the branch.
    const std::size_t itemsEnd =
        Find(p, to, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "OPTION", "FOR"})
            .value_or(to);
    std::vector<Source> sources;
    if (itemsEnd < to && T(itemsEnd).IsWord("FROM")) {
        const std::size_t fromEnd =
            Find(itemsEnd + 1, to, {"WHERE", "GROUP", "HAVING", "ORDER", "OPTION", "FOR"})
                .value_or(to);
        std::size_t q = itemsEnd + 1;
        // Comma-separated FROM entries each form their own join tree; their sources go into one
        // list that the items see.
        for (;;) {
            JoinedSources(q, fromEnd, sources);
            if (q >= fromEnd || !T(q).IsOp(",")) {
                break;
            }
            ++q;
        }
    }
    std::vector<ColumnDef> columns;
    const std::vector<std::size_t> cuts = SplitCommas(p, itemsEnd);
    // Pushed only for the items, so a correlated subquery in an item can name these sources; it is
    // popped before returning.
    outer_.push_back(&sources);  // subqueries in the items may refer to these
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        Item(cuts[i], cuts[i + 1] - 1, sources, columns);
    }
    outer_.pop_back();
    return columns;
}

void ShapeReader::Item(std::size_t from, std::size_t to, const std::vector<Source>& sources,
                       std::vector<ColumnDef>& columns) {
    if (from >= to) {
        RefuseSyntax(from);
    }
    // * and alias.*
    if (T(to - 1).IsOp("*") && (to - from == 1 || (to - from == 3 && T(from + 1).IsOp(".")))) {
        for (const Source& s : sources) {
            if (to - from == 3 && !EqualsNoCase(s.alias, T(from).text)) {
                continue;
            }
            for (ColumnDef c : s.columns) {
                if (c.hidden) {
                    continue;  // * leaves out HIDDEN columns, as SQL Server does
                }
                // The properties of a stored column (identity, generated-always kind and default)
                // are not carried into a query's result column.
                c.identity = false;
                c.generatedAlways = 0;
                c.defaultId = 0;
                c.defaultText.clear();
                columns.push_back(std::move(c));
            }
        }
        return;
    }
    std::string alias;
    std::size_t exprFrom = from;
    std::size_t exprTo = to;
    // Handles "name = expr", where a string also works as the name.
    if (to - from >= 3 && (T(from).IsName() || T(from).kind == TokenKind::String) &&
        T(from + 1).IsOp("=")) {
        alias = T(from).text;
        exprFrom = from + 2;
    } else if (to - from >= 2 &&
               (T(to - 1).kind == TokenKind::QuotedName || T(to - 1).kind == TokenKind::String ||
                (T(to - 1).kind == TokenKind::Name && !IsReservedKeyword(T(to - 1).text))) &&
               !T(to - 2).IsOp(".")) {
        alias = T(to - 1).text;
        exprTo = to - 1;
        if (T(exprTo - 1).IsWord("AS")) {
            --exprTo;
        }
    }
    const Typed typed = Expression(exprFrom, exprTo, sources);
    const bool bareNull = exprTo == exprFrom + 1 && T(exprFrom).IsWord("NULL");
    ColumnDef column;
    column.name = alias.empty() ? typed.name : alias;
    // The message is SQL Server's; with namedLater_ set, the name is expected from a CTE list, a
    // derived table's list or the first UNION branch.
    if (column.name.empty() && !namedLater_) {
        Refuse(from,
               "Create View or Function failed because no column name was specified "
               "for column " +
                   std::to_string(columns.size() + 1) + ".");
    }
    if (bareNull) {
        column.nullable = true;  // typed once the other branches of a UNION are known
    } else if (typed.known) {
        column.type = typed.type;
        if (typed.name.empty()) {
            // typed.name is empty for anything but a plain column reference, so an expression
            // loses the alias type and keeps only its system type.
            column.type.userTypeId = 0;  // only a column itself keeps its alias type
        }
        column.nullable = typed.nullable;
        column.collation = typed.collation;
    } else {
        // A type that cannot be worked out becomes nvarchar(4000) and is noted in beyond, so the
        // caller can tell it apart from a typed column.
        column.type = Of("nvarchar", 4000).type;
        beyond.emplace_back(T(from).line, "column '" + column.name + "'");
    }
    columns.push_back(std::move(column));
}

// Words that end a source or a join condition. WITH is here so that Alias does not take the WITH
// of table hints as an alias.
bool ShapeReader::IsJoinWord(const Token& t) {
    for (const char* w : {"JOIN",   "INNER",  "LEFT",    "RIGHT",  "FULL",      "CROSS", "OUTER",
                          "ON",     "PIVOT",  "UNPIVOT", "APPLY",  "WHERE",     "GROUP", "ORDER",
                          "HAVING", "OPTION", "UNION",   "EXCEPT", "INTERSECT", "FOR",   "WITH"}) {
        if (t.IsWord(w)) {
            return true;
        }
    }
    return false;
}

// The side an outer join may leave without a match gets every column marked nullable.
void ShapeReader::MakeNullable(std::vector<Source>& sources) {
    for (Source& s : sources) {
        for (ColumnDef& c : s.columns) {
            c.nullable = true;
        }
    }
}

// One FROM entry: a primary source and the joins that follow it, added to out in order.
void ShapeReader::JoinedSources(std::size_t& p, std::size_t to, std::vector<Source>& out) {
    std::vector<Source> left;
    Primary(p, to, left);
    Joins(p, to, left);
    for (Source& s : left) {
        out.push_back(std::move(s));
    }
}

void ShapeReader::Joins(std::size_t& p, std::size_t to, std::vector<Source>& left) {
    while (p < to) {
        // PIVOT and UNPIVOT replace everything read so far on the left with their single result
        // source.
        if (T(p).IsWord("PIVOT") || T(p).IsWord("UNPIVOT")) {
            Pivot(p, to, left);
            continue;
        }
        enum class Outer { None, Left, Right, Full, Apply } outer = Outer::None;
        bool needsOn = true;
        std::size_t q = p;
        // CROSS APPLY is typed like an inner join and OUTER APPLY like a left join; neither they
        // nor CROSS JOIN take an ON. Any other word after CROSS or OUTER ends the joins.
        if (T(q).IsWord("CROSS") || T(q).IsWord("OUTER")) {
            const bool cross = T(q).IsWord("CROSS");
            ++q;
            if (T(q).IsWord("APPLY")) {
                outer = cross ? Outer::None : Outer::Apply;
            } else if (!(cross && T(q).IsWord("JOIN"))) {
                return;
            }
            needsOn = false;
            ++q;
        } else {
            if (T(q).IsWord("LEFT")) {
                outer = Outer::Left;
            } else if (T(q).IsWord("RIGHT")) {
                outer = Outer::Right;
            } else if (T(q).IsWord("FULL")) {
                outer = Outer::Full;
            }
            if (outer != Outer::None || T(q).IsWord("INNER")) {
                ++q;
            }
            if (T(q).IsWord("OUTER")) {
                ++q;
            }
            // The join hints LOOP, HASH, MERGE and REMOTE do not affect the shape.
            while (T(q).IsWord("LOOP") || T(q).IsWord("HASH") || T(q).IsWord("MERGE") ||
                   T(q).IsWord("REMOTE")) {
                ++q;
            }
            // Anything but JOIN here, such as a comma, ends this entry's joins and leaves p at
            // that token.
            if (!T(q).IsWord("JOIN")) {
                return;
            }
            ++q;
        }
        p = q;
        std::vector<Source> right;
        // Lets APPLY's function or subquery, read as the right side, refer to columns of the left
        // side.
        outer_.push_back(&left);  // what APPLY applies may refer to the left side
        Primary(p, to, right);
        outer_.pop_back();
        if (needsOn) {
            // A JOIN B JOIN C ON .. ON ..: the inner joins belong to the right side.
            while (p < to && !T(p).IsWord("ON")) {
                const std::size_t before = p;
                Joins(p, to, right);
                // If no further join was read, the token cannot start one, so the missing ON is
                // refused instead of looping for ever.
                if (p == before) {
                    Refuse(p, "expected ON near '" + T(p).text + "'");
                }
            }
            if (p >= to) {
                Refuse(p, "expected ON");
            }
            ++p;
            // Skips the ON condition at depth zero up to a comma, another ON or a join word. WITH
            // does not end it here.
            int depth = 0;
            while (p < to) {
                depth += T(p).IsOp("(") ? 1 : T(p).IsOp(")") ? -1 : 0;
                if (depth == 0 && (T(p).IsOp(",") || T(p).IsWord("ON") ||
                                   (IsJoinWord(T(p)) && !T(p).IsWord("WITH")))) {
                    break;
                }
                ++p;
            }
        }
        if (outer == Outer::Right || outer == Outer::Full) {
            MakeNullable(left);
        }
        if (outer == Outer::Left || outer == Outer::Full || outer == Outer::Apply) {
            MakeNullable(right);
        }
        for (Source& s : right) {
            left.push_back(std::move(s));
        }
    }
}

// AS always takes the next token; without AS only a quoted name, or a name that is neither
// reserved nor a join word, is taken. Otherwise the fallback is returned: the table's last name
// part, or "" where an alias is required.
std::string ShapeReader::Alias(std::size_t& p, std::size_t to, std::string fallback) {
    if (p < to && T(p).IsWord("AS")) {
        ++p;
        return T(p++).text;
    }
    if (p < to &&
        (T(p).kind == TokenKind::QuotedName ||
         (T(p).kind == TokenKind::Name && !IsReservedKeyword(T(p).text) && !IsJoinWord(T(p))))) {
        return T(p++).text;
    }
    return fallback;
}

void ShapeReader::Primary(std::size_t& p, std::size_t to, std::vector<Source>& out) {
    if (p >= to) {
        Refuse(p, "expected a table");
    }
    if (T(p).IsOp("(")) {
        const std::size_t close = AfterParens(p, to);
        // A parenthesized subquery is a derived table: it must have an alias, and may leave
        // columns unnamed only if a column list follows.
        if (T(p + 1).IsWord("SELECT") || T(p + 1).IsWord("WITH")) {
            Source s;
            const std::size_t open = p;
            p = close;
            s.alias = Alias(p, to, "");
            if (s.alias.empty()) {
                RefuseSyntax(close - 1);  // a derived table needs a name
            }
            s.columns = NamedLater(p < to && T(p).IsOp("("), open + 1, close - 1);
            if (p < to && T(p).IsOp("(")) {
                Rename(s.columns, NameList(p, to));
            }
            out.push_back(std::move(s));
        } else if (T(p + 1).IsWord("VALUES")) {
            Source s;
            // Only the first row of VALUES is typed, with no sources in scope. Its columns stay
            // unnamed unless a column list follows the alias.
            std::size_t row = p + 2;
            const std::size_t rowEnd = AfterParens(row, close);
            const std::vector<std::size_t> cuts = SplitCommas(row + 1, rowEnd - 1);
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                const Typed typed = Expression(cuts[i], cuts[i + 1] - 1, {});
                ColumnDef c;
                c.type = typed.known ? typed.type : Of("nvarchar", 4000).type;
                c.nullable = typed.nullable;
                s.columns.push_back(std::move(c));
            }
            p = close;
            s.alias = Alias(p, to, "");
            if (s.alias.empty()) {
                RefuseSyntax(close - 1);
            }
            if (p < to && T(p).IsOp("(")) {
                Rename(s.columns, NameList(p, to));
            }
            out.push_back(std::move(s));
        } else {
            // Anything else in parentheses is a nested join, and its sources are added flat beside
            // the others.
            std::size_t inner = p + 1;
            std::vector<Source> nested;
            JoinedSources(inner, close - 1, nested);
            for (Source& s : nested) {
                out.push_back(std::move(s));
            }
            p = close;
        }
        return;
    }
    std::vector<std::string> parts;
    const std::size_t at = p;
    while (p < to && T(p).IsName()) {
        parts.push_back(T(p++).text);
        if (p < to && T(p).IsOp(".")) {
            ++p;
            // Each further "." adds an empty part, so db..t reads as {db, "", t}.
            while (p < to && T(p).IsOp(".")) {
                parts.emplace_back();
                ++p;
            }
            continue;
        }
        break;
    }
    if (parts.empty()) {
        Refuse(at, "incorrect syntax near '" + T(at).text + "'");
    }
    Source s;
    bool columnList = false;
    // In column.nodes(path) AS t(c), the last part is the method; the result is a single xml
    // column, named by the list after the alias.
    if (p < to && T(p).IsOp("(") && parts.size() >= 2 && EqualsNoCase(parts.back(), "nodes")) {
        // column.nodes(path) AS t(c): one xml column per node.
        p = AfterParens(p, to);
        ColumnDef node;
        node.type.name = "xml";
        s.columns.push_back(std::move(node));
        columnList = true;
    } else if (p < to && T(p).IsOp("(")) {
        // The columns of a table-valued function are not known: the source is marked opaque, has
        // no columns, and is noted in beyond.
        p = AfterParens(p, to);  // a table-valued function
        s.opaque = true;
        beyond.emplace_back(T(at).line, "the columns of function '" + parts.back() + "'");
    } else if (const auto cte = commonTables_.find(FoldName(parts.back()));
               parts.size() == 1 && cte != commonTables_.end()) {
        s.columns = cte->second;
    } else if (const std::vector<ColumnDef>* columns = lookups_.tables(parts)) {
        s.columns = *columns;
    } else {
        Refuse(at, "Invalid object name '" + parts.back() + "'.");
    }
    s.alias = Alias(p, to, parts.back());
    if (columnList && p < to && T(p).IsOp("(")) {
        Rename(s.columns, NameList(p, to));
    }
    // Table hints come after the alias; Alias stops at WITH because it is a join word.
    if (p + 1 < to && T(p).IsWord("WITH") && T(p + 1).IsOp("(")) {
        p = AfterParens(p + 1, to);  // table hints
    }
    out.push_back(std::move(s));
}

void ShapeReader::Pivot(std::size_t& p, std::size_t to, std::vector<Source>& sources) {
    const bool pivot = T(p).IsWord("PIVOT");
    const std::size_t open = p + 1;
    const std::size_t close = AfterParens(open, to);
    const std::optional<std::size_t> forAt = Find(open + 1, close - 1, {"FOR"});
    if (!forAt || !T(*forAt + 1).IsName() || !T(*forAt + 2).IsWord("IN")) {
        Refuse(p, "incorrect syntax in " + std::string(pivot ? "PIVOT" : "UNPIVOT"));
    }
    const std::string column = T(*forAt + 1).text;
    std::size_t listAt = *forAt + 3;
    const std::vector<std::string> values = NameList(listAt, close);
    Source result;
    const auto notIn = [](const std::string& name, const std::vector<std::string>& names) {
        return std::none_of(names.begin(), names.end(),
                            [&](const std::string& n) { return EqualsNoCase(n, name); });
    };
    if (pivot) {
        // The aggregate before FOR gives the type of every new column. The names it uses, except
        // function names (a name followed by "("), and the FOR column are dropped from the result.
        // Example: sources (id, k, amount) with SUM(amount) FOR k IN ([a], [b]) give id, a, b,
        // with a and b typed as SUM(amount) and nullable.
        const Typed value = Expression(open + 1, *forAt, sources);
        std::vector<std::string> used{column};
        for (std::size_t k = open + 1; k < *forAt; ++k) {
            if (T(k).IsName() && !T(k + 1).IsOp("(")) {
                used.push_back(T(k).text);
            }
        }
        for (const Source& s : sources) {
            for (const ColumnDef& c : s.columns) {
                if (notIn(c.name, used)) {
                    result.columns.push_back(c);
                }
            }
        }
        for (const std::string& v : values) {
            ColumnDef c;
            c.name = v;
            c.type = value.known ? value.type : Of("nvarchar", 4000).type;
            c.nullable = true;
            result.columns.push_back(std::move(c));
        }
    } else {
        // UNPIVOT (v FOR n IN (c1, c2)) keeps the columns not listed, then adds n as nvarchar(128)
        // and v with the type of the first listed column found; both are non-null.
        const std::string valueName = T(open + 1).text;
        std::optional<ColumnDef> valueType;
        for (const Source& s : sources) {
            for (const ColumnDef& c : s.columns) {
                if (notIn(c.name, values)) {
                    result.columns.push_back(c);
                } else if (!valueType) {
                    valueType = c;
                }
            }
        }
        ColumnDef name;
        name.name = column;
        name.type = Of("nvarchar", 128).type;
        name.nullable = false;
        result.columns.push_back(name);
        ColumnDef value = valueType.value_or(ColumnDef{});
        value.name = valueName;
        value.nullable = false;
        result.columns.push_back(value);
    }
    p = close;
    result.alias = Alias(p, to, "");
    // The sources so far are replaced by the single result source; its alias may be empty.
    sources.assign(1, std::move(result));
}

}  // namespace shape

using shape::Refusal;
using shape::ShapeReader;
using shape::Source;
using type_rules::Of;
using type_rules::Typed;

std::variant<QueryShape, ShapeError> ReadQueryShape(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const Lookups& lookups) {
    // end bounds every token lookup; it is also what RefuseSyntax treats as the end of the
    // statement.
    ShapeReader reader(tokens, end, lookups);
    try {
        QueryShape shape;
        shape.columns = reader.Query(begin, end);
        shape.beyond = std::move(reader.beyond);
        return shape;
    } catch (const Refusal& r) {
        return ShapeError{r.line, r.reason};
    }
}

std::variant<QueryShape, ShapeError> TypeExpression(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const std::vector<ColumnDef>& columns,
                                                    const Lookups& lookups) {
    ShapeReader reader(tokens, end, lookups);
    try {
        // A computed column's expression is typed against the table's own columns, given as one
        // unnamed source.
        const Typed typed = reader.Expression(begin, end, {Source{"", columns, false}});
        ColumnDef column;
        column.type = typed.known ? typed.type : Of("nvarchar", 4000).type;
        column.type.userTypeId = 0;  // a computed column has its expression's system type
        column.nullable = typed.nullable;
        column.collation = typed.collation;
        QueryShape shape;
        shape.columns.push_back(std::move(column));
        shape.beyond = std::move(reader.beyond);
        if (!typed.known && shape.beyond.empty()) {
            shape.beyond.emplace_back(begin < end ? tokens[begin].line : 1, "the expression");
        }
        return shape;
    } catch (const Refusal& r) {
        return ShapeError{r.line, r.reason};
    }
}

}  // namespace catalog_server
