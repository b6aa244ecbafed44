// The expressions of a query: operators, literals, columns, CASE, the built-in functions and
// the members of CLR and xml values, typed as SQL Server types them.

#include "clr_members.h"
#include "query_shape_reader.h"
#include "text.h"

namespace catalog_server::shape {

Typed ShapeReader::Expression(std::size_t from, std::size_t to,
                              const std::vector<Source>& sources) {
    std::size_t p = from;
    Typed t = Additive(p, to, sources);
    if (p != to) {
        return Beyond(from, "the expression");
    }
    return t;
}

// Lowest precedence level: + and - share it with the bitwise &, | and ^, and the loop folds left
// to right. So a - b + c is typed as (a - b) + c, each step passing through Arithmetic with the
// operator and both operand types.
Typed ShapeReader::Additive(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
    Typed left = Multiplicative(p, to, sources);
    while (p < to && (T(p).IsOp("+") || T(p).IsOp("-") || T(p).IsOp("&") || T(p).IsOp("|") ||
                      T(p).IsOp("^"))) {
        // Each of the five operators is a single character, so the first character of the token is
        // enough for Arithmetic to tell them apart.
        const char op = T(p++).text[0];
        left = Arithmetic(op, left, Multiplicative(p, to, sources));
    }
    return left;
}

// Binds tighter than Additive because Additive calls it for every operand. In a + b * c, b * c is
// typed first and only then added to a.
Typed ShapeReader::Multiplicative(std::size_t& p, std::size_t to,
                                  const std::vector<Source>& sources) {
    Typed left = Unary(p, to, sources);
    while (p < to && (T(p).IsOp("*") || T(p).IsOp("/") || T(p).IsOp("%"))) {
        const char op = T(p++).text[0];
        left = Arithmetic(op, left, Unary(p, to, sources));
    }
    return left;
}

// Signs and ~ recurse, so --x and -~x are read. The name is cleared because -col is an expression
// rather than the bare column, and must not lend the column's name to the output.
Typed ShapeReader::Unary(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
    if (p < to && (T(p).IsOp("-") || T(p).IsOp("+") || T(p).IsOp("~"))) {
        ++p;
        Typed t = Unary(p, to, sources);
        t.name.clear();
        return t;
    }
    Typed t = Primary(p, to, sources);
    // A trailing COLLATE replaces the operand's collation only when a name follows it. A lone
    // COLLATE at the end stays unconsumed, so Expression then reports the range as beyond.
    if (p + 1 < to && T(p).IsWord("COLLATE")) {
        t.collation = T(p + 1).text;
        p += 2;
    }
    return t;
}

// Reads into a scratch index q so that p moves only when a system type is found. On failure p
// stays on the type name that is quoted in the note. The result keeps every default of Typed
// except its type.
Typed ShapeReader::TypeAt(std::size_t& p, std::size_t to) {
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

// Searches the query's own sources first, then the enclosing scopes from innermost outward, so a
// subquery's columns shadow those of outer queries. With two or more parts, the part before the
// last must equal a source's alias, ignoring case. With one part, the first source in order that
// has the column wins. opaque records whether any source scanned so far was opaque, which tells
// the caller a miss may not be a real error.
const ColumnDef* ShapeReader::Column(const std::vector<std::string>& parts,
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

// open is the index of "(" and close is the index just past its ")", so close == open + 2 means
// empty parentheses. Consecutive cuts bound each argument, and the -1 drops the separator. The
// first `words` arguments are keywords such as a datepart and are left untyped. For example,
// DATEADD(day, 1, d) with words 1 types only 1 and d.
std::vector<Typed> ShapeReader::Arguments(std::size_t open, std::size_t close,
                                          const std::vector<Source>& sources, std::size_t words) {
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

// The order of tests matters: literals, NULL, parentheses, CASE and CURRENT_TIMESTAMP are all
// taken before the token is read as a name. A bare NULL is typed int, and ISNULL later recognises
// this case by its token.
Typed ShapeReader::Primary(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
    if (p >= to) {
        return Beyond(p, "an empty expression");
    }
    const Token& tok = T(p);
    if (tok.kind == TokenKind::String || tok.kind == TokenKind::Number) {
        ++p;
        return LiteralType(tok);
    }
    if (tok.IsWord("NULL")) {
        ++p;
        return Of("int");
    }
    if (tok.IsOp("(")) {
        const std::size_t close = AfterParens(p, to);
        Typed t;
        // A scalar subquery takes the type and collation of its first column. It is always
        // nullable because it may return no row.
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
    // The lexer gives "::" as two ":" tokens, hence the four-token lookahead for Type::Method(.
    if (T(p + 1).IsOp(":") && T(p + 2).IsOp(":") && T(p + 3).IsName() && T(p + 4).IsOp("(")) {
        // geography::Point(...), hierarchyid::GetRoot(): a value of the CLR type.
        const std::size_t close = AfterParens(p + 4, to);
        const auto type = StaticMemberType(tok.text, T(p + 3).text);
        const std::size_t at = p;
        p = close;
        return type ? Clr(*type) : Beyond(at, "'" + tok.text + "::" + T(at + 3).text + "'");
    }
    // Collects a dotted name such as a.b.c. at keeps the index of its first token for messages.
    std::vector<std::string> parts{tok.text};
    const std::size_t at = p++;
    while (p + 1 < to && T(p).IsOp(".") && T(p + 1).IsName()) {
        parts.push_back(T(p + 1).text);
        p += 2;
    }
    // A method on a CLR or xml column is tried before a function, so col.Method(...) is not taken
    // for a schema-qualified user function. One-part names go to the built-ins in upper case. An
    // OVER(...) clause is skipped without being typed.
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
    // Member is called with open and close both 0, which it reads as property access rather than a
    // call. If an opaque source was scanned, the column may live there, so it is noted as beyond
    // instead of refused.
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

Typed ShapeReader::Clr(const DataType& type) {
    Typed t;
    t.type = type;
    return t;  // nullable, as SQL Server takes a CLR member's result to be
}

// The parts before the last must name a column. A call is recognised by a non-zero close, since
// property access passes 0 for both bounds.
std::optional<DataType> ShapeReader::Member(const std::vector<std::string>& parts, std::size_t open,
                                            std::size_t close,
                                            const std::vector<Source>& sources) const {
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
    // xml value takes its type from its second argument, a string holding a type name. It is lexed
    // again and read as a system type, so x.value('(/a)[1]', 'int') gives int. Three cuts means
    // exactly two arguments.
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

// The arguments are typed only so that their own columns are refused or noted. The result type
// comes from the function lookup, and nullability keeps Typed's default.
Typed ShapeReader::UserFunction(const std::vector<std::string>& parts, std::size_t at,
                                std::size_t open, std::size_t close,
                                const std::vector<Source>& sources) {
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

// Finds the END that matches this CASE. depth-- == 0 breaks only when no nested CASE is open. In
// CASE WHEN a THEN CASE WHEN b THEN 1 END END, the first END brings depth from 1 to 0 and the
// second one breaks.
Typed ShapeReader::Case(std::size_t& p, std::size_t to, const std::vector<Source>& sources) {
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
    // Finds the next WHEN, THEN or ELSE that lies outside any nested CASE and any parentheses, or
    // returns end if there is none.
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
    // Only the results after THEN and ELSE are typed and merged through Common. WHEN conditions
    // and the operand of a simple CASE are skipped untyped.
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
    // Without an ELSE, an unmatched row yields NULL, so the CASE is nullable even when every
    // branch is not null.
    result->nullable = result->nullable || !hasElse;
    return *result;
}

// Dispatches on the upper-cased built-in name. Any name not listed falls through to the beyond
// note at the end, which quotes the token before the parenthesis.
Typed ShapeReader::Call(const std::string& fn, std::size_t open, std::size_t close,
                        const std::vector<Source>& sources) {
    const auto fixed = [](std::string type, int length, bool nullable) {
        Typed t = Of(std::move(type), length);
        t.nullable = nullable;
        return t;
    };
    // The expression before AS is typed only for its checks; the result is the type written
    // between AS and ")".
    if (fn == "CAST" || fn == "TRY_CAST") {
        const std::optional<std::size_t> as = Find(open + 1, close - 1, {"AS"});
        if (!as) {
            return Beyond(open, "CAST");
        }
        Expression(open + 1, *as, sources);
        std::size_t q = *as + 1;
        return TypeAt(q, close - 1);
    }
    // The type comes first. The value is the second comma-separated piece, typed only for its
    // checks, and a third style argument is never read.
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
    // The result takes the first argument's type unless that argument is the literal NULL (typed
    // int, nullable, and written as NULL), in which case it takes the second's. ISNULL(NULL, name)
    // therefore gets name's type. The result is nullable only when both arguments are.
    if (fn == "ISNULL" && args.size() == 2) {
        Typed t = args[0].known && args[0].type.name == "int" && args[0].nullable &&
                          T(open + 1).IsWord("NULL")
                      ? args[1]
                      : args[0];
        t.name.clear();
        t.nullable = args[0].nullable && args[1].nullable;
        return t;
    }
    // IIF's condition and CHOOSE's index are skipped by starting at argument 1, and the remaining
    // arguments are folded with Common.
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
    // Sums and averages widen their input. tinyint and smallint become int, smallmoney becomes
    // money, and real becomes float. Decimal becomes precision 38 with the scale kept, and AVG
    // raises the scale to at least 6: over decimal(9, 2), SUM gives decimal(38, 2) and AVG gives
    // decimal(38, 6).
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
        // Only the scale drops to 0; the precision is kept, so decimal(9, 2) gives decimal(9, 0).
        if (t.type.name == "decimal" || t.type.name == "numeric") {
            t.type.scale = 0;
        }
        return t;
    }
    if (fn == "LEFT" || fn == "RIGHT" || fn == "SUBSTRING") {
        Typed t = arg(0);
        t.name.clear();
        t.nullable = true;
        // A fixed-length char or nchar becomes its varying form, keeping its length.
        if (t.type.name == "char" || t.type.name == "nchar") {
            t.type.name = t.type.name == "char" ? "varchar" : "nvarchar";
        }
        return t;
    }
    // The result is nvarchar when any argument is Unicode. The length is max (-1) when the first
    // argument is max, otherwise 4000 for nvarchar or 8000 for varchar.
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
    // Takes the type of the date argument, the third, and reads a character date as datetime. With
    // any other argument count it falls through to the beyond note.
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

}  // namespace catalog_server::shape
