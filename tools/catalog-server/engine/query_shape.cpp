#include "query_shape.h"

#include <algorithm>
#include <map>

#include "clr_members.h"
#include "text.h"

namespace catalog_server {
namespace {

// Thrown inside the reader only, and turned into a ShapeError at its entry points.
struct Refusal {
    int line;
    std::string reason;
};

struct Typed {
    DataType type;
    bool nullable = true;
    std::string collation;
    bool known = true;
    std::string name;  // a bare column reference's name
};

struct Source {
    std::string alias;
    std::vector<ColumnDef> columns;
    bool opaque = false;  // a table function: its columns are not known here
};

Typed Of(std::string name, int length = 0, int precision = 0, int scale = 0) {
    Typed t;
    t.type.name = std::move(name);
    t.type.length = length;
    t.type.precision = precision;
    t.type.scale = scale;
    return t;
}

// SQL Server's data type precedence, highest first.
int Precedence(const std::string& type) {
    static const char* const kOrder[] = {"sql_variant",
                                         "xml",
                                         "datetimeoffset",
                                         "datetime2",
                                         "datetime",
                                         "smalldatetime",
                                         "date",
                                         "time",
                                         "float",
                                         "real",
                                         "decimal",
                                         "money",
                                         "smallmoney",
                                         "bigint",
                                         "int",
                                         "smallint",
                                         "tinyint",
                                         "bit",
                                         "ntext",
                                         "text",
                                         "image",
                                         "timestamp",
                                         "uniqueidentifier",
                                         "nvarchar",
                                         "nchar",
                                         "varchar",
                                         "char",
                                         "varbinary",
                                         "binary"};
    const std::string& name = type == "numeric" ? std::string("decimal") : type;
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        if (name == kOrder[i]) {
            return static_cast<int>(std::size(kOrder) - i);
        }
    }
    return 0;
}

bool IsCharacter(const std::string& t) {
    return t == "char" || t == "varchar" || t == "nchar" || t == "nvarchar";
}
bool IsUnicode(const std::string& t) {
    return t == "nchar" || t == "nvarchar";
}

// Precision and scale of an exact numeric type, as it takes part in decimal arithmetic.
std::optional<std::pair<int, int>> AsDecimal(const DataType& t) {
    if (t.name == "decimal" || t.name == "numeric") {
        return std::pair{t.precision, t.scale};
    }
    static const std::map<std::string, std::pair<int, int>> kExact = {
        {"bit", {1, 0}},     {"tinyint", {3, 0}}, {"smallint", {5, 0}},   {"int", {10, 0}},
        {"bigint", {19, 0}}, {"money", {19, 4}},  {"smallmoney", {10, 4}}};
    const auto it = kExact.find(t.name);
    return it == kExact.end() ? std::nullopt : std::optional(it->second);
}

// Precision above 38 is cut to 38, giving up scale (down to 6) before integral digits.
Typed DecimalOf(int precision, int scale) {
    if (precision > 38) {
        const int integral = precision - scale;
        scale = std::max(38 - integral, std::min(scale, 6));
        precision = 38;
    }
    return Of("decimal", 0, precision, scale);
}

// The type both sides of CASE, COALESCE or IIF convert to.
Typed Common(const Typed& a, const Typed& b) {
    if (!a.known || !b.known) {
        Typed t;
        t.known = false;
        return t;
    }
    const Typed& high = Precedence(a.type.name) >= Precedence(b.type.name) ? a : b;
    Typed out = high;
    out.name.clear();
    if (IsCharacter(a.type.name) && IsCharacter(b.type.name)) {
        const bool max = a.type.length < 0 || b.type.length < 0;
        out.type.length = max ? -1 : std::max(a.type.length, b.type.length);
    } else if (out.type.name == "decimal" || out.type.name == "numeric") {
        const auto x = AsDecimal(a.type).value_or(std::pair{0, 0});
        const auto y = AsDecimal(b.type).value_or(std::pair{0, 0});
        const int scale = std::max(x.second, y.second);
        out = DecimalOf(std::max(x.first - x.second, y.first - y.second) + scale, scale);
    }
    out.nullable = a.nullable || b.nullable;
    return out;
}

// a op b for + - * / % (and the bitwise operators), by SQL Server's rules.
Typed Arithmetic(char op, const Typed& a, const Typed& b) {
    Typed out;
    if (!a.known || !b.known) {
        out.known = false;
        return out;
    }
    if (op == '+' && IsCharacter(a.type.name) && IsCharacter(b.type.name)) {
        const bool unicode = IsUnicode(a.type.name) || IsUnicode(b.type.name);
        const bool fixed = (a.type.name == "char" || a.type.name == "nchar") &&
                           (b.type.name == "char" || b.type.name == "nchar");
        const int cap = unicode ? 4000 : 8000;
        const bool max = a.type.length < 0 || b.type.length < 0;
        out = Of(unicode ? (fixed ? "nchar" : "nvarchar") : (fixed ? "char" : "varchar"),
                 max ? -1 : std::min(cap, a.type.length + b.type.length));
        out.collation = a.collation.empty() ? b.collation : a.collation;
        return out;
    }
    const Typed& high = Precedence(a.type.name) >= Precedence(b.type.name) ? a : b;
    if (high.type.name == "decimal" || high.type.name == "numeric") {
        const auto x = AsDecimal(a.type);
        const auto y = AsDecimal(b.type);
        if (!x || !y) {
            out.known = false;
            return out;
        }
        const auto [p1, s1] = *x;
        const auto [p2, s2] = *y;
        switch (op) {
            case '*':
                return DecimalOf(p1 + p2 + 1, s1 + s2);
            case '/': {
                const int scale = std::max(6, s1 + p2 + 1);
                return DecimalOf(p1 - s1 + s2 + scale, scale);
            }
            case '%': {
                const int scale = std::max(s1, s2);
                return DecimalOf(std::min(p1 - s1, p2 - s2) + scale, scale);
            }
            default: {
                const int scale = std::max(s1, s2);
                return DecimalOf(std::max(p1 - s1, p2 - s2) + scale + 1, scale);
            }
        }
    }
    if (IsCharacter(high.type.name) || high.type.name == "xml" || high.type.name == "text" ||
        high.type.name == "ntext" || high.type.name == "image") {
        out.known = false;  // no arithmetic SQL Server would accept
        return out;
    }
    out = high;
    out.name.clear();
    out.nullable = true;
    return out;
}

class ShapeReader {
public:
    // Reads tokens [0, end): every index at or past end answers an end token, so that a text
    // which stops early is refused instead of read past.
    ShapeReader(const std::vector<Token>& tokens, std::size_t end, const Lookups& lookups)
        : t_(tokens), end_(std::min(end, tokens.size())), lookups_(lookups) {
        end_token_.line = end_ > 0 ? t_[end_ - 1].line : 1;
    }

    std::vector<ColumnDef> Query(std::size_t from, std::size_t to) {
        std::size_t p = from;
        if (T(p).IsWord("WITH")) {
            p = CommonTables(p + 1, to);
        }
        const std::size_t end = Find(p, to, {"ORDER", "OPTION"}).value_or(to);
        std::size_t branchEnd = Find(p, end, {"UNION", "EXCEPT", "INTERSECT"}).value_or(end);
        std::vector<ColumnDef> columns = Select(p, branchEnd);
        // Further branches: names come from the first, types by precedence over all, and a
        // column is nullable when any branch's is. A recursive CTE's branch refers to the CTE
        // itself and is left to the first.
        while (branchEnd < end) {
            std::size_t from = branchEnd + 1;
            if (T(from).IsWord("ALL")) {
                ++from;
            }
            branchEnd = Find(from, end, {"UNION", "EXCEPT", "INTERSECT"}).value_or(end);
            std::vector<ColumnDef> more;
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
                const Typed both = columns[i].type.name.empty()
                                       ? AsTyped(more[i])
                                       : Common(AsTyped(columns[i]), AsTyped(more[i]));
                columns[i].type = both.type;
                columns[i].nullable = columns[i].nullable || both.nullable;
            }
        }
        for (ColumnDef& c : columns) {
            if (c.type.name.empty()) {
                c.type = Of("int").type;  // NULL alone is an int
            }
        }
        return columns;
    }

    static Typed AsTyped(const ColumnDef& c) {
        Typed t;
        t.type = c.type;
        t.nullable = c.nullable;
        t.collation = c.collation;
        return t;
    }

    Typed Expression(std::size_t from, std::size_t to, const std::vector<Source>& sources) {
        std::size_t p = from;
        Typed t = Additive(p, to, sources);
        if (p != to) {
            return Beyond(from, "the expression");
        }
        return t;
    }

    std::vector<std::pair<int, std::string>> beyond;

private:
    const Token& T(std::size_t k) const { return k < end_ ? t_[k] : end_token_; }

    [[noreturn]] void Refuse(std::size_t at, std::string reason) const {
        throw Refusal{T(at).line, std::move(reason)};
    }

    // SQL Server's wording for a text that stops or turns where it cannot.
    [[noreturn]] void RefuseSyntax(std::size_t at) const {
        Refuse(at, at >= end_ ? std::string("Incorrect syntax near the end of the statement.")
                              : "Incorrect syntax near '" + T(at).text + "'.");
    }

    Typed Beyond(std::size_t at, const std::string& what) {
        beyond.emplace_back(T(at).line, what);
        Typed t;
        t.known = false;
        return t;
    }

    std::size_t AfterParens(std::size_t open, std::size_t to) const {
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

    // The first token in [from, to), outside parentheses, for which `stop` holds.
    template <class Stop>
    std::optional<std::size_t> FirstOutsideParens(std::size_t from, std::size_t to,
                                                  Stop stop) const {
        int depth = 0;
        for (std::size_t k = from; k < to; ++k) {
            depth += T(k).IsOp("(") ? 1 : T(k).IsOp(")") ? -1 : 0;
            if (depth == 0 && !T(k).IsOp(")") && stop(T(k))) {
                return k;
            }
        }
        return std::nullopt;
    }

    std::optional<std::size_t> Find(std::size_t from, std::size_t to,
                                    std::initializer_list<const char*> words) const {
        return FirstOutsideParens(from, to, [&](const Token& t) {
            return std::any_of(words.begin(), words.end(),
                               [&](const char* w) { return t.IsWord(w); });
        });
    }

    // Where each comma-separated part of [from, to) starts, and to + 1 as the last.
    std::vector<std::size_t> SplitCommas(std::size_t from, std::size_t to) const {
        std::vector<std::size_t> cuts{from};
        for (std::size_t k = from;;) {
            const auto comma =
                FirstOutsideParens(k, to, [](const Token& t) { return t.IsOp(","); });
            if (!comma) {
                break;
            }
            cuts.push_back(*comma + 1);
            k = *comma + 1;
        }
        cuts.push_back(to + 1);
        return cuts;
    }

    std::vector<std::string> NameList(std::size_t& p, std::size_t to) {
        std::vector<std::string> names;
        const std::size_t close = AfterParens(p, to);
        for (std::size_t k = p + 1; k + 1 < close; ++k) {
            if (T(k).IsName()) {
                names.push_back(T(k).text);
            }
        }
        p = close;
        return names;
    }

    static void Rename(std::vector<ColumnDef>& columns, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size() && i < columns.size(); ++i) {
            columns[i].name = names[i];
        }
    }

    // A query whose columns a list after it names (a CTE's or a derived table's): its own
    // columns need no names.
    std::vector<ColumnDef> NamedLater(bool named, std::size_t from, std::size_t to) {
        const bool outer = namedLater_;
        namedLater_ = named;
        std::vector<ColumnDef> columns = Query(from, to);
        namedLater_ = outer;
        return columns;
    }

    std::size_t CommonTables(std::size_t p, std::size_t to) {
        for (;;) {
            if (T(p).IsWord("XMLNAMESPACES") && T(p + 1).IsOp("(")) {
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
            std::vector<ColumnDef> columns = NamedLater(!names.empty(), p + 2, close - 1);
            Rename(columns, names);
            commonTables_[FoldName(name)] = std::move(columns);
            p = close;
            if (!T(p).IsOp(",")) {
                return p;
            }
            ++p;
        }
    }

    std::vector<ColumnDef> Select(std::size_t from, std::size_t to) {
        std::size_t p = from;
        if (!T(p).IsWord("SELECT")) {
            RefuseSyntax(p);
        }
        ++p;
        while (T(p).IsWord("DISTINCT") || T(p).IsWord("ALL")) {
            ++p;
        }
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
        const std::size_t itemsEnd =
            Find(p, to, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "OPTION", "FOR"})
                .value_or(to);
        std::vector<Source> sources;
        if (itemsEnd < to && T(itemsEnd).IsWord("FROM")) {
            const std::size_t fromEnd =
                Find(itemsEnd + 1, to, {"WHERE", "GROUP", "HAVING", "ORDER", "OPTION", "FOR"})
                    .value_or(to);
            std::size_t q = itemsEnd + 1;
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
        outer_.push_back(&sources);  // subqueries in the items may refer to these
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            Item(cuts[i], cuts[i + 1] - 1, sources, columns);
        }
        outer_.pop_back();
        return columns;
    }

    void Item(std::size_t from, std::size_t to, const std::vector<Source>& sources,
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
        if (to - from >= 3 && (T(from).IsName() || T(from).kind == TokenKind::String) &&
            T(from + 1).IsOp("=")) {
            alias = T(from).text;
            exprFrom = from + 2;
        } else if (to - from >= 2 &&
                   (T(to - 1).kind == TokenKind::QuotedName ||
                    T(to - 1).kind == TokenKind::String ||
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
                column.type.userTypeId = 0;  // only a column itself keeps its alias type
            }
            column.nullable = typed.nullable;
            column.collation = typed.collation;
        } else {
            column.type = Of("nvarchar", 4000).type;
            beyond.emplace_back(T(from).line, "column '" + column.name + "'");
        }
        columns.push_back(std::move(column));
    }

    static bool IsJoinWord(const Token& t) {
        for (const char* w :
             {"JOIN",   "INNER",  "LEFT",    "RIGHT",  "FULL",      "CROSS", "OUTER",
              "ON",     "PIVOT",  "UNPIVOT", "APPLY",  "WHERE",     "GROUP", "ORDER",
              "HAVING", "OPTION", "UNION",   "EXCEPT", "INTERSECT", "FOR",   "WITH"}) {
            if (t.IsWord(w)) {
                return true;
            }
        }
        return false;
    }

    static void MakeNullable(std::vector<Source>& sources) {
        for (Source& s : sources) {
            for (ColumnDef& c : s.columns) {
                c.nullable = true;
            }
        }
    }

    // One table source with the joins, applies and pivots that follow it.
    void JoinedSources(std::size_t& p, std::size_t to, std::vector<Source>& out) {
        std::vector<Source> left;
        Primary(p, to, left);
        Joins(p, to, left);
        for (Source& s : left) {
            out.push_back(std::move(s));
        }
    }

    void Joins(std::size_t& p, std::size_t to, std::vector<Source>& left) {
        while (p < to) {
            if (T(p).IsWord("PIVOT") || T(p).IsWord("UNPIVOT")) {
                Pivot(p, to, left);
                continue;
            }
            enum class Outer { None, Left, Right, Full, Apply } outer = Outer::None;
            bool needsOn = true;
            std::size_t q = p;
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
                while (T(q).IsWord("LOOP") || T(q).IsWord("HASH") || T(q).IsWord("MERGE") ||
                       T(q).IsWord("REMOTE")) {
                    ++q;
                }
                if (!T(q).IsWord("JOIN")) {
                    return;
                }
                ++q;
            }
            p = q;
            std::vector<Source> right;
            outer_.push_back(&left);  // what APPLY applies may refer to the left side
            Primary(p, to, right);
            outer_.pop_back();
            if (needsOn) {
                // A JOIN B JOIN C ON .. ON ..: the inner joins belong to the right side.
                while (p < to && !T(p).IsWord("ON")) {
                    const std::size_t before = p;
                    Joins(p, to, right);
                    if (p == before) {
                        Refuse(p, "expected ON near '" + T(p).text + "'");
                    }
                }
                if (p >= to) {
                    Refuse(p, "expected ON");
                }
                ++p;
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

    std::string Alias(std::size_t& p, std::size_t to, std::string fallback) {
        if (p < to && T(p).IsWord("AS")) {
            ++p;
            return T(p++).text;
        }
        if (p < to && (T(p).kind == TokenKind::QuotedName ||
                       (T(p).kind == TokenKind::Name && !IsReservedKeyword(T(p).text) &&
                        !IsJoinWord(T(p))))) {
            return T(p++).text;
        }
        return fallback;
    }

    void Primary(std::size_t& p, std::size_t to, std::vector<Source>& out) {
        if (p >= to) {
            Refuse(p, "expected a table");
        }
        if (T(p).IsOp("(")) {
            const std::size_t close = AfterParens(p, to);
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
        if (p < to && T(p).IsOp("(") && parts.size() >= 2 && EqualsNoCase(parts.back(), "nodes")) {
            // column.nodes(path) AS t(c): one xml column per node.
            p = AfterParens(p, to);
            ColumnDef node;
            node.type.name = "xml";
            s.columns.push_back(std::move(node));
            columnList = true;
        } else if (p < to && T(p).IsOp("(")) {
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
        if (p + 1 < to && T(p).IsWord("WITH") && T(p + 1).IsOp("(")) {
            p = AfterParens(p + 1, to);  // table hints
        }
        out.push_back(std::move(s));
    }

    // PIVOT (agg(value) FOR column IN ([a], [b])) AS alias, and UNPIVOT (value FOR name IN (..)).
    void Pivot(std::size_t& p, std::size_t to, std::vector<Source>& sources) {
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
        sources.assign(1, std::move(result));
    }

    // ---- expressions ----

    Typed Additive(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
        Typed left = Multiplicative(p, to, sources);
        while (p < to && (T(p).IsOp("+") || T(p).IsOp("-") || T(p).IsOp("&") || T(p).IsOp("|") ||
                          T(p).IsOp("^"))) {
            const char op = T(p++).text[0];
            left = Arithmetic(op, left, Multiplicative(p, to, sources));
        }
        return left;
    }

    Typed Multiplicative(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
        Typed left = Unary(p, to, sources);
        while (p < to && (T(p).IsOp("*") || T(p).IsOp("/") || T(p).IsOp("%"))) {
            const char op = T(p++).text[0];
            left = Arithmetic(op, left, Unary(p, to, sources));
        }
        return left;
    }

    Typed Unary(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
        if (p < to && (T(p).IsOp("-") || T(p).IsOp("+") || T(p).IsOp("~"))) {
            ++p;
            Typed t = Unary(p, to, sources);
            t.name.clear();
            return t;
        }
        Typed t = Primary(p, to, sources);
        if (p + 1 < to && T(p).IsWord("COLLATE")) {
            t.collation = T(p + 1).text;
            p += 2;
        }
        return t;
    }

    static Typed Literal(const Token& tok) {
        Typed t;
        t.nullable = false;
        if (tok.kind == TokenKind::String) {
            const int n =
                static_cast<int>(tok.national ? CodePointCount(tok.text) : tok.text.size());
            t.type = Of(tok.national ? "nvarchar" : "varchar", std::max(1, n)).type;
            return t;
        }
        const std::string& text = tok.text;
        if (text.starts_with("0x") || text.starts_with("0X")) {
            t.type = Of("varbinary", std::max<int>(1, static_cast<int>(text.size() - 1) / 2)).type;
        } else if (text.find_first_of("eE") != std::string::npos) {
            t.type = Of("float").type;
        } else if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
            const std::string whole = text.substr(0, dot);
            const int integral = static_cast<int>(
                whole.size() - std::min(whole.size(), whole.find_first_not_of('0')));
            const int scale = static_cast<int>(text.size() - dot - 1);
            t.type = Of("numeric", 0, std::max(1, integral + scale), scale).type;
        } else {
            const std::size_t digits =
                text.size() - std::min(text.size() - 1, text.find_first_not_of('0'));
            t.type = digits > 10 || (digits == 10 && text.substr(text.size() - 10) > "2147483647")
                         ? Of("numeric", 0, static_cast<int>(digits), 0).type
                         : Of("int").type;
        }
        return t;
    }

    // A data type as written after CAST ... AS or in CONVERT.
    Typed TypeAt(std::size_t& p, std::size_t to) {
        std::size_t q = p;
        std::optional<DataType> type = ReadSystemType(t_, q, to);
        if (!type) {
            return Beyond(p, "the type '" + T(p).text + "'");
        }
        p = q;
        Typed t;
        t.type = *type;
        return t;
    }

    // A column of the query's own sources, else of an enclosing query's (a correlated
    // reference), innermost first.
    const ColumnDef* Column(const std::vector<std::string>& parts,
                            const std::vector<Source>& sources, bool& opaque) const {
        opaque = false;
        const auto in = [&](const std::vector<Source>& scope) -> const ColumnDef* {
            for (const Source& s : scope) {
                opaque = opaque || s.opaque;
                if (parts.size() >= 2 && !EqualsNoCase(s.alias, parts[parts.size() - 2])) {
                    continue;
                }
                for (const ColumnDef& c : s.columns) {
                    if (EqualsNoCase(c.name, parts.back())) {
                        return &c;
                    }
                }
            }
            return nullptr;
        };
        if (const ColumnDef* c = in(sources)) {
            return c;
        }
        for (auto scope = outer_.rbegin(); scope != outer_.rend(); ++scope) {
            if (const ColumnDef* c = in(**scope)) {
                return c;
            }
        }
        return nullptr;
    }

    // The arguments' types; the first `words` of them are keywords (DATEADD's day, ...).
    std::vector<Typed> Arguments(std::size_t open, std::size_t close,
                                 const std::vector<Source>& sources, std::size_t words = 0) {
        std::vector<Typed> args;
        if (close == open + 2) {
            return args;
        }
        const std::vector<std::size_t> cuts = SplitCommas(open + 1, close - 1);
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            args.push_back(i < words ? Typed{} : Expression(cuts[i], cuts[i + 1] - 1, sources));
        }
        return args;
    }

    Typed Primary(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
        if (p >= to) {
            return Beyond(p, "an empty expression");
        }
        const Token& tok = T(p);
        if (tok.kind == TokenKind::String || tok.kind == TokenKind::Number) {
            ++p;
            return Literal(tok);
        }
        if (tok.IsWord("NULL")) {
            ++p;
            return Of("int");
        }
        if (tok.IsOp("(")) {
            const std::size_t close = AfterParens(p, to);
            Typed t;
            if (T(p + 1).IsWord("SELECT") || T(p + 1).IsWord("WITH")) {
                const std::vector<ColumnDef> columns = NamedLater(true, p + 1, close - 1);
                if (columns.empty()) {
                    t = Beyond(p, "the subquery");
                } else {
                    t.type = columns.front().type;
                    t.collation = columns.front().collation;
                }
                t.nullable = true;
            } else {
                t = Expression(p + 1, close - 1, sources);
            }
            p = close;
            return t;
        }
        if (tok.IsWord("CASE")) {
            return Case(p, to, sources);
        }
        if (tok.IsWord("CURRENT_TIMESTAMP")) {
            ++p;
            Typed t = Of("datetime");
            t.nullable = false;
            return t;
        }
        if (tok.kind == TokenKind::Variable) {
            return Beyond(p++, "a variable");
        }
        if (!tok.IsName()) {
            return Beyond(p++, "'" + tok.text + "'");
        }
        if (T(p + 1).IsOp(":") && T(p + 2).IsOp(":") && T(p + 3).IsName() && T(p + 4).IsOp("(")) {
            // geography::Point(...), hierarchyid::GetRoot(): a value of the CLR type.
            const std::size_t close = AfterParens(p + 4, to);
            const auto type = StaticMemberType(tok.text, T(p + 3).text);
            const std::size_t at = p;
            p = close;
            return type ? Clr(*type) : Beyond(at, "'" + tok.text + "::" + T(at + 3).text + "'");
        }
        std::vector<std::string> parts{tok.text};
        const std::size_t at = p++;
        while (p + 1 < to && T(p).IsOp(".") && T(p + 1).IsName()) {
            parts.push_back(T(p + 1).text);
            p += 2;
        }
        if (p < to && T(p).IsOp("(")) {
            const std::size_t close = AfterParens(p, to);
            if (const auto method = Member(parts, p, close, sources)) {
                p = close;
                return Clr(*method);
            }
            Typed t = parts.size() == 1 ? Call(UpperText(tok.text), p, close, sources)
                                        : UserFunction(parts, at, p, close, sources);
            p = close;
            if (p + 1 < to && T(p).IsWord("OVER") && T(p + 1).IsOp("(")) {
                p = AfterParens(p + 1, to);
            }
            return t;
        }
        bool opaque = false;
        const ColumnDef* column = Column(parts, sources, opaque);
        if (!column) {
            if (const auto property = Member(parts, 0, 0, sources)) {
                return Clr(*property);
            }
            if (opaque) {
                return Beyond(at, "column '" + parts.back() + "'");
            }
            Refuse(at, "Invalid column name '" + parts.back() + "'.");
        }
        Typed t;
        t.type = column->type;
        t.nullable = column->nullable;
        t.collation = column->collation;
        t.name = column->name;
        return t;
    }

    static Typed Clr(const DataType& type) {
        Typed t;
        t.type = type;
        return t;  // nullable, as SQL Server takes a CLR member's result to be
    }

    // column.Method(...) between open and close, or column.Property when close is 0: a member
    // of the column's CLR or xml type.
    std::optional<DataType> Member(const std::vector<std::string>& parts, std::size_t open,
                                   std::size_t close, const std::vector<Source>& sources) const {
        if (parts.size() < 2) {
            return std::nullopt;
        }
        const std::vector<std::string> owner(parts.begin(), parts.end() - 1);
        bool opaque = false;
        const ColumnDef* column = Column(owner, sources, opaque);
        if (!column) {
            return std::nullopt;
        }
        const bool call = close != 0;
        if (call && column->type.name == "xml" && EqualsNoCase(parts.back(), "value")) {
            // value(path, 'sql type'): typed by its second argument.
            const std::vector<std::size_t> cuts = SplitCommas(open + 1, close - 1);
            if (cuts.size() == 3 && T(cuts[1]).kind == TokenKind::String) {
                const std::vector<Token> written = Lex(T(cuts[1]).text).tokens;
                std::size_t q = 0;
                return ReadSystemType(written, q, written.size());
            }
            return std::nullopt;
        }
        return MemberType(column->type, parts.back(), call);
    }

    // schema.function(...): the scalar function's declared type.
    Typed UserFunction(const std::vector<std::string>& parts, std::size_t at, std::size_t open,
                       std::size_t close, const std::vector<Source>& sources) {
        Arguments(open, close, sources);
        const std::optional<DataType> type =
            lookups_.functions ? lookups_.functions(parts) : std::nullopt;
        if (!type) {
            return Beyond(at, "function '" + parts.back() + "'");
        }
        Typed t;
        t.type = *type;
        return t;
    }

    Typed Case(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
        const std::size_t at = p;
        int depth = 0;
        std::size_t end = p + 1;
        for (; end < to; ++end) {
            if (T(end).IsWord("CASE")) {
                ++depth;
            } else if (T(end).IsWord("END") && depth-- == 0) {
                break;
            }
        }
        if (end >= to) {
            Refuse(at, "CASE without END");
        }
        std::optional<Typed> result;
        bool hasElse = false;
        std::size_t k = p + 1;
        const auto nextBoundary = [&](std::size_t from) {
            int nested = 0;
            int parens = 0;
            for (std::size_t j = from; j < end; ++j) {
                parens += T(j).IsOp("(") ? 1 : T(j).IsOp(")") ? -1 : 0;
                if (T(j).IsWord("CASE")) {
                    ++nested;
                } else if (T(j).IsWord("END")) {
                    --nested;
                } else if (nested == 0 && parens == 0 &&
                           (T(j).IsWord("WHEN") || T(j).IsWord("ELSE") || T(j).IsWord("THEN"))) {
                    return j;
                }
            }
            return end;
        };
        while (k < end) {
            if (T(k).IsWord("THEN") || T(k).IsWord("ELSE")) {
                hasElse = hasElse || T(k).IsWord("ELSE");
                const std::size_t stop = nextBoundary(k + 1);
                const Typed branch = Expression(k + 1, stop, sources);
                result = result ? Common(*result, branch) : branch;
                k = stop;
            } else {
                k = nextBoundary(k + 1);
            }
        }
        p = end + 1;
        if (!result) {
            return Beyond(at, "the CASE expression");
        }
        result->name.clear();
        result->nullable = result->nullable || !hasElse;
        return *result;
    }

    Typed Call(const std::string& fn, std::size_t open, std::size_t close,
               const std::vector<Source>& sources) {
        const auto fixed = [](std::string type, int length, bool nullable) {
            Typed t = Of(std::move(type), length);
            t.nullable = nullable;
            return t;
        };
        if (fn == "CAST" || fn == "TRY_CAST") {
            const std::optional<std::size_t> as = Find(open + 1, close - 1, {"AS"});
            if (!as) {
                return Beyond(open, "CAST");
            }
            Expression(open + 1, *as, sources);
            std::size_t q = *as + 1;
            return TypeAt(q, close - 1);
        }
        if (fn == "CONVERT" || fn == "TRY_CONVERT") {
            std::size_t q = open + 1;
            Typed t = TypeAt(q, close - 1);
            const std::vector<std::size_t> cuts = SplitCommas(open + 1, close - 1);
            if (cuts.size() >= 3) {
                Expression(cuts[1], cuts[2] - 1, sources);
            }
            return t;
        }
        if (fn == "COUNT") {  // COUNT(*) has no argument to type
            return Of("int");
        }
        if (fn == "COUNT_BIG") {
            return Of("bigint");
        }
        const bool datePart = fn == "DATEADD" || fn == "DATEDIFF" || fn == "DATEDIFF_BIG" ||
                              fn == "DATEPART" || fn == "DATENAME" || fn == "DATETRUNC";
        const std::vector<Typed> args = Arguments(open, close, sources, datePart ? 1 : 0);
        const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Typed{}; };
        if (fn == "ISNULL" && args.size() == 2) {
            Typed t = args[0].known && args[0].type.name == "int" && args[0].nullable &&
                              T(open + 1).IsWord("NULL")
                          ? args[1]
                          : args[0];
            t.name.clear();
            t.nullable = args[0].nullable && args[1].nullable;
            return t;
        }
        if ((fn == "COALESCE" || fn == "IIF" || fn == "CHOOSE") && !args.empty()) {
            const std::size_t first = fn == "COALESCE" ? 0 : 1;
            Typed t = arg(first);
            for (std::size_t i = first + 1; i < args.size(); ++i) {
                t = Common(t, args[i]);
            }
            t.name.clear();
            // COALESCE is nullable even over non-null arguments; IIF follows its branches.
            t.nullable = fn == "COALESCE" || t.nullable || fn == "CHOOSE";
            return t;
        }
        if (fn == "NULLIF" && !args.empty()) {
            Typed t = args[0];
            t.name.clear();
            t.nullable = true;
            return t;
        }
        if (fn == "ROW_NUMBER" || fn == "RANK" || fn == "DENSE_RANK" || fn == "NTILE" ||
            fn == "DATEDIFF_BIG") {
            return Of("bigint");
        }
        if (fn == "MIN" || fn == "MAX" || fn == "ABS" || fn == "SIGN" || fn == "ROUND" ||
            fn == "UPPER" || fn == "LOWER" || fn == "LTRIM" || fn == "RTRIM" || fn == "TRIM" ||
            fn == "POWER") {
            Typed t = arg(0);
            t.name.clear();
            t.nullable = true;
            return t;
        }
        if (fn == "SUM" || fn == "AVG") {
            Typed t = arg(0);
            t.name.clear();
            t.nullable = true;
            const std::string& n = t.type.name;
            if (n == "tinyint" || n == "smallint") {
                t.type = Of("int").type;
            } else if (n == "decimal" || n == "numeric") {
                t.type = DecimalOf(38, fn == "AVG" ? std::max(6, t.type.scale) : t.type.scale).type;
            } else if (n == "smallmoney") {
                t.type = Of("money").type;
            } else if (n == "real") {
                t.type = Of("float").type;
            }
            return t;
        }
        if (fn == "CEILING" || fn == "FLOOR") {
            Typed t = arg(0);
            t.name.clear();
            t.nullable = true;
            if (t.type.name == "decimal" || t.type.name == "numeric") {
                t.type.scale = 0;
            }
            return t;
        }
        if (fn == "LEFT" || fn == "RIGHT" || fn == "SUBSTRING") {
            Typed t = arg(0);
            t.name.clear();
            t.nullable = true;
            if (t.type.name == "char" || t.type.name == "nchar") {
                t.type.name = t.type.name == "char" ? "varchar" : "nvarchar";
            }
            return t;
        }
        if (fn == "REPLACE") {
            const bool unicode = std::any_of(args.begin(), args.end(),
                                             [](const Typed& a) { return IsUnicode(a.type.name); });
            const bool max = arg(0).type.length < 0;
            return fixed(unicode ? "nvarchar" : "varchar", max ? -1 : unicode ? 4000 : 8000, true);
        }
        if (fn == "LEN" || fn == "DATALENGTH" || fn == "CHARINDEX" || fn == "PATINDEX" ||
            fn == "YEAR" || fn == "MONTH" || fn == "DAY" || fn == "DATEPART" || fn == "DATEDIFF" ||
            fn == "OBJECT_ID" || fn == "SCHEMA_ID" || fn == "ISNUMERIC" || fn == "UNICODE" ||
            fn == "ASCII") {
            return Of("int");
        }
        if (fn == "OBJECT_NAME" || fn == "SCHEMA_NAME" || fn == "DB_NAME" || fn == "USER_NAME" ||
            fn == "SUSER_SNAME" || fn == "TYPE_NAME" || fn == "COL_NAME") {
            return Of("nvarchar", 128);
        }
        if (fn == "QUOTENAME") {
            return Of("nvarchar", 258);
        }
        if (fn == "DATENAME") {
            return Of("nvarchar", 30);
        }
        if (fn == "GETDATE" || fn == "GETUTCDATE") {
            return fixed("datetime", 0, false);
        }
        if (fn == "SYSDATETIME" || fn == "SYSUTCDATETIME") {
            Typed t = fixed("datetime2", 0, false);
            t.type.precision = 7;
            return t;
        }
        if (fn == "NEWID") {
            return fixed("uniqueidentifier", 0, false);
        }
        if (fn == "DATEADD" && args.size() == 3) {
            Typed t = args[2];
            t.name.clear();
            t.nullable = true;
            if (IsCharacter(t.type.name)) {
                t.type = Of("datetime").type;
            }
            return t;
        }
        if (fn == "EOMONTH" || fn == "DATEFROMPARTS") {
            return Of("date");
        }
        if (fn == "SQRT" || fn == "SQUARE" || fn == "LOG" || fn == "EXP" || fn == "RAND") {
            return Of("float");
        }
        return Beyond(open, "function '" + T(open - 1).text + "'");
    }

    const std::vector<Token>& t_;
    std::size_t end_;
    Token end_token_;
    const Lookups& lookups_;
    std::map<std::string, std::vector<ColumnDef>> commonTables_;
    bool namedLater_ = false;
    std::vector<const std::vector<Source>*> outer_;  // the sources of enclosing queries
};

}  // namespace

std::optional<DataType> ReadSystemType(const std::vector<Token>& tokens, std::size_t& p,
                                       std::size_t end) {
    struct Info {
        const char* name;
        enum { None, Length, Precision, Fraction } args;
    };
    static const Info kTypes[] = {
        {"int", Info::None},
        {"bigint", Info::None},
        {"smallint", Info::None},
        {"tinyint", Info::None},
        {"bit", Info::None},
        {"decimal", Info::Precision},
        {"numeric", Info::Precision},
        {"money", Info::None},
        {"smallmoney", Info::None},
        {"float", Info::Precision},
        {"real", Info::None},
        {"datetime", Info::None},
        {"datetime2", Info::Fraction},
        {"smalldatetime", Info::None},
        {"date", Info::None},
        {"time", Info::Fraction},
        {"datetimeoffset", Info::Fraction},
        {"char", Info::Length},
        {"varchar", Info::Length},
        {"text", Info::None},
        {"nchar", Info::Length},
        {"nvarchar", Info::Length},
        {"ntext", Info::None},
        {"binary", Info::Length},
        {"varbinary", Info::Length},
        {"image", Info::None},
        {"uniqueidentifier", Info::None},
        {"xml", Info::None},
        {"sql_variant", Info::None},
        {"timestamp", Info::None},
        {"hierarchyid", Info::None},
        {"geography", Info::None},
        {"geometry", Info::None},
    };
    if (p >= end || !tokens[p].IsName()) {
        return std::nullopt;
    }
    std::string name = LowerText(tokens[p].text);
    std::size_t q = p + 1;
    static const std::map<std::string, std::string> kSynonyms = {{"integer", "int"},
                                                                 {"dec", "decimal"},
                                                                 {"rowversion", "timestamp"},
                                                                 {"character", "char"},
                                                                 {"sysname", "nvarchar"}};
    if (const auto synonym = kSynonyms.find(name); synonym != kSynonyms.end()) {
        name = synonym->second;
    } else if (name == "double" && q < end && tokens[q].IsWord("PRECISION")) {
        name = "float";
        ++q;
    }
    const Info* info = nullptr;
    for (const Info& i : kTypes) {
        if (name == i.name) {
            info = &i;
        }
    }
    if (!info) {
        return std::nullopt;
    }
    DataType type;
    type.name = info->name;
    type.sysname = LowerText(tokens[p].text) == "sysname";
    std::vector<int> args;
    if (q < end && tokens[q].IsOp("(") && !type.sysname) {
        ++q;
        while (q < end && !tokens[q].IsOp(")")) {
            if (tokens[q].IsWord("MAX")) {
                args.push_back(-1);
            } else if (tokens[q].kind == TokenKind::Number) {
                args.push_back(std::atoi(tokens[q].text.c_str()));
            } else if (!tokens[q].IsOp(",")) {
                return std::nullopt;
            }
            ++q;
        }
        if (q >= end) {
            return std::nullopt;
        }
        ++q;
    }
    p = q;
    switch (info->args) {
        case Info::Length:
            type.explicitLength = !args.empty();
            type.length = type.sysname ? 128 : args.empty() ? 1 : args[0];
            break;
        case Info::Precision:
            if (type.name == "float") {
                if (!args.empty() && args[0] <= 24) {
                    type.name = "real";
                }
            } else {
                type.precision = args.empty() ? 18 : args[0];
                type.scale = args.size() > 1 ? args[1] : 0;
            }
            break;
        case Info::Fraction:
            type.precision = args.empty() ? 7 : args[0];
            break;
        case Info::None:
            break;
    }
    return type;
}

std::variant<QueryShape, ShapeError> ReadQueryShape(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const Lookups& lookups) {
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
