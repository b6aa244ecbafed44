/*
 * Translates one T-SQL SELECT, given as a token range, into SQLite SQL in a single left-to-right
 * pass. Step sends each token by kind to TableReference, ColumnChain, Keyword, Operator or
 * Variable, and all of these append through Emit, which also records the token behind each output
 * position. A stack of Level holds the clause and pending rewrites for each parenthesis depth, and
 * divisorEnds_ tracks wrapped divisors still to be closed. Fail keeps the first error, which stops
 * the loop in Run. After a clean pass, AnalyzeOutputs derives result names and types from the
 * outer select list recorded in items_.
 */
#include "translator.h"

#include <algorithm>
#include <set>
#include <utility>

#include "functions.h"
#include "text.h"

namespace catalog_server {
namespace {

// Tracks which clause the scanner is in. From with tableExpected set is what makes a bare name a
// table reference rather than a column.
enum class Clause { None, Select, From, Where, GroupBy, Having, OrderBy, On };

// Holds the state for one parenthesis depth. Run pushes the outermost level, '(' and CONVERT( or
// CAST( push another, and ')' pops it.
struct Level {
    Clause clause = Clause::None;
    // FROM, JOIN and a comma in FROM set this flag. TableReference clears it after reading one
    // table.
    bool tableExpected = false;
    // Keeps TOP's count until its scope closes, where it is emitted as LIMIT.
    std::optional<std::string> limit;
    std::string closeSuffix;  // CONVERT(type, x) closes as CAST(x AS type)
    bool dropRest = false;    // CONVERT's style argument
    bool cast = false;        // inside CAST( ... ), the type after AS is raw
    std::string afterClose;   // emitted after the closing parenthesis
};

// Catalog functions whose text results take the database's collation, as the literals and
// catalog columns they are compared with do ("coercible-default" in SQL Server's terms); SQLite
// would compare them byte by byte.
bool ReturnsName(const std::string& upperName) {
    // CURRENT_USER is not listed: it is a handled keyword, so it never reaches the call branch in
    // Step that consults this function.
    return upperName == "OBJECT_NAME" || upperName == "SCHEMA_NAME" || upperName == "DB_NAME" ||
           upperName == "COL_NAME" || upperName == "USER_NAME" || upperName == "TYPE_NAME";
}

// Words this translator understands as SQL keywords; they go through as written.
bool IsHandledKeyword(const Token& t) {
    // LEFT and RIGHT are listed as join words, so LEFT( skips Step's general call branch and is
    // caught by its dedicated LEFT/RIGHT branch. COALESCE and NULLIF go through Keyword and are
    // emitted upper-cased.
    static const char* const kWords[] = {
        "SELECT", "FROM",  "WHERE",    "AND",    "OR",       "NOT",         "IN",      "IS",
        "NULL",   "LIKE",  "ESCAPE",   "ORDER",  "BY",       "ASC",         "DESC",    "GROUP",
        "HAVING", "AS",    "ON",       "JOIN",   "INNER",    "LEFT",        "RIGHT",   "FULL",
        "OUTER",  "CROSS", "UNION",    "ALL",    "DISTINCT", "EXISTS",      "BETWEEN", "CASE",
        "WHEN",   "THEN",  "ELSE",     "END",    "CAST",     "TOP",         "COLLATE", "INTERSECT",
        "EXCEPT", "WITH",  "COALESCE", "NULLIF", "CONVERT",  "CURRENT_USER"};
    for (const char* w : kWords) {
        if (t.IsWord(w)) {
            return true;
        }
    }
    return false;
}

// Doubles each embedded quote, so a"b becomes "a""b".
std::string Quote(const std::string& name) {
    return "\"" + DoubleEach(name, '"') + "\"";
}

// Doubles each embedded apostrophe, so it's becomes 'it''s'.
std::string StringLiteral(const std::string& value) {
    return "'" + DoubleEach(value, '\'') + "'";
}

// Fixed-size types leave maxLength at 0.
Column MakeColumn(ColumnType type, int length = 0) {
    Column c;
    c.type = type;
    c.maxLength = length;
    return c;
}

// SQL Server's result type for a call of a known function.
std::optional<Column> FunctionType(const std::string& upperName) {
    // Gives result types only for calls whose type is fixed; nullopt leaves the output column
    // untyped.
    if (upperName == "OBJECT_ID" || upperName == "SCHEMA_ID" || upperName == "INDEXPROPERTY" ||
        upperName == "INDEXKEY_PROPERTY" || upperName == "OBJECTPROPERTY" || upperName == "LEN" ||
        upperName == "DATALENGTH" || upperName == "COUNT" || upperName == "CHARINDEX") {
        return MakeColumn(ColumnType::Int);
    }
    if (upperName == "COUNT_BIG") {
        return MakeColumn(ColumnType::BigInt);
    }
    if (upperName == "DB_ID") {
        return MakeColumn(ColumnType::SmallInt);
    }
    if (upperName == "OBJECT_NAME" || upperName == "SCHEMA_NAME" || upperName == "DB_NAME" ||
        upperName == "COL_NAME" || upperName == "USER_NAME" || upperName == "CURRENT_USER") {
        return MakeColumn(ColumnType::NVarChar, 128);
    }
    if (upperName == "QUOTENAME") {
        return MakeColumn(ColumnType::NVarChar, 258);
    }
    return std::nullopt;
}

// Types the target of CAST or CONVERT. Every character type becomes NVarChar: (MAX) gives -1,
// VARCHAR(20) gives 20 and a bare CHAR gives 1. Type names not listed yield nullopt.
std::optional<Column> CastType(const std::vector<const Token*>& typeTokens) {
    if (typeTokens.empty()) {
        return std::nullopt;
    }
    const std::string name = UpperText(typeTokens[0]->text);
    int length = 30;
    if (typeTokens.size() >= 3 && typeTokens[1]->IsOp("(")) {
        length = typeTokens[2]->IsWord("MAX") ? -1 : std::atoi(typeTokens[2]->text.c_str());
    }
    if (name == "INT" || name == "INTEGER") {
        return MakeColumn(ColumnType::Int);
    }
    if (name == "SMALLINT") {
        return MakeColumn(ColumnType::SmallInt);
    }
    if (name == "TINYINT") {
        return MakeColumn(ColumnType::TinyInt);
    }
    if (name == "BIGINT") {
        return MakeColumn(ColumnType::BigInt);
    }
    if (name == "BIT") {
        return MakeColumn(ColumnType::Bit);
    }
    if (name == "SYSNAME") {
        return MakeColumn(ColumnType::NVarChar, 128);
    }
    if (name == "NVARCHAR" || name == "VARCHAR" || name == "NCHAR" || name == "CHAR") {
        return MakeColumn(ColumnType::NVarChar, typeTokens.size() >= 3 ? length : 1);
    }
    return std::nullopt;
}

// Run pushes onto levels_ and appends to out_ without resetting either, so each Translator is run
// once. TranslateSelect builds a fresh one for each call.
class Translator {
public:
    Translator(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
               const TableResolver& tables, const GlobalResolver& globals,
               const Parameters& parameters)
        : t_(tokens),
          begin_(begin),
          end_(end),
          tables_(tables),
          globals_(globals),
          parameters_(parameters) {}

    std::variant<Translation, SqlError> Run() {
        levels_.push_back(Level{});
        // CTE names are collected before the pass so that FROM clauses anywhere in the statement,
        // including those inside a CTE body, accept them without the table resolver.
        CollectCommonTableNames();
        for (i_ = begin_; i_ < end_;) {
            if (error_) {
                return *error_;
            }
            Step();
        }
        // Divisor operands that end at the range's end are closed here, since no further Step runs
        // to close them.
        CloseDivisors();
        if (error_) {
            return *error_;
        }
        // A level still open means an unmatched '('. The error points at the last token.
        if (levels_.size() != 1) {
            return SyntaxErrorNear(t_, end_, end_);
        }
        // Finishes a select list that ran to the end of the statement before LIMIT is appended, so
        // its alias comes before LIMIT.
        EndOuterSelectList();
        CloseSelectScope(levels_.back());
        out_.outputs = AnalyzeOutputs();
        return std::move(out_);
    }

private:
    // Indices at or past end_ yield a static default token, so lookahead such as T(i_ + 2) is
    // harmless near the end of the range.
    const Token& T(std::size_t k) const {
        static const Token kEnd;
        return k < end_ ? t_[k] : kEnd;
    }
    bool Has(std::size_t k) const { return k < end_; }

    // Joins outputs with one space. Each offset pairs the output position where the text starts
    // with the token it came from.
    void Emit(const std::string& text, std::size_t tokenIndex) {
        if (!out_.sql.empty()) {
            out_.sql += ' ';
        }
        out_.offsets.emplace_back(out_.sql.size(), tokenIndex);
        out_.sql += text;
    }

    // Keeps only the first error; later failures in the same pass are ignored.
    void Fail(SqlError e) {
        if (!error_) {
            error_ = std::move(e);
        }
    }

    // Reads the names defined by a leading WITH: at depth 0 it takes the first name after WITH and
    // after each comma, and stops at the outer SELECT. For WITH a AS (...), b (x) AS (...) SELECT
    // it collects a and b, folded so that lookups ignore case.
    void CollectCommonTableNames() {
        if (!T(begin_).IsWord("WITH")) {
            return;
        }
        int depth = 0;
        bool expectName = true;
        for (std::size_t k = begin_ + 1; k < end_; ++k) {
            const Token& tok = t_[k];
            if (tok.IsOp("(")) {
                ++depth;
            } else if (tok.IsOp(")")) {
                --depth;
            } else if (depth == 0 && expectName && tok.IsName()) {
                cteNames_.insert(FoldName(tok.text));
                expectName = false;
            } else if (depth == 0 && tok.IsOp(",")) {
                expectName = true;
            } else if (depth == 0 && tok.IsWord("SELECT")) {
                break;
            }
        }
    }

    void CloseSelectScope(Level& level) {
        if (level.limit) {
            Emit("LIMIT " + *level.limit, i_ < end_ ? i_ : end_);
            level.limit.reset();
        }
    }

    // Reads a dotted name starting at i_ and leaves i_ just after it. An empty part stands for an
    // omitted name, so db..t yields {db, "", t}, and t.* yields {t, *}. A dot followed by neither
    // a name nor * is left unread.
    std::vector<std::string> ReadChain() {
        std::vector<std::string> parts{T(i_).text};
        ++i_;
        while (Has(i_) && T(i_).IsOp(".")) {
            if (Has(i_ + 1) && T(i_ + 1).IsOp(".")) {
                parts.emplace_back();
                ++i_;
                continue;
            }
            if (Has(i_ + 1) && (T(i_ + 1).IsName() || T(i_ + 1).IsOp("*"))) {
                parts.push_back(T(i_ + 1).IsOp("*") ? "*" : T(i_ + 1).text);
                i_ += 2;
                continue;
            }
            break;
        }
        return parts;
    }

    // Rejoins the parts as written, for error messages; an empty part reproduces the double dot.
    static std::string Written(const std::vector<std::string>& parts) {
        std::string s;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            s += (k ? "." : "") + parts[k];
        }
        return s;
    }

    bool IsAliasToken(const Token& tok) const {
        return tok.kind == TokenKind::QuotedName ||
               (tok.kind == TokenKind::Name && !IsHandledKeyword(tok) &&
                !IsReservedKeyword(tok.text));
    }

    // Emits the table name quoted, followed by an alias, and records the folded alias in
    // exposedNames. A one-part CTE name is kept as written; any other name must resolve through
    // tables_ or the call fails with error 208.
    void TableReference() {
        const std::size_t at = i_;
        const auto parts = ReadChain();
        std::string store;
        if (parts.size() == 1 && cteNames_.count(FoldName(parts[0]))) {
            store = parts[0];
        } else if (auto resolved = tables_(parts)) {
            store = *resolved;
        } else {
            Fail(SqlError{208, 1, 16, T(at).line, "Invalid object name '" + Written(parts) + "'."});
            return;
        }
        Emit(Quote(store), at);
        // Without an explicit alias the last part is used, so sys.objects gets the alias objects,
        // which is what ColumnChain reduces sys.objects.name to.
        std::string alias = parts.back();
        if (T(i_).IsWord("AS") && IsAliasToken(T(i_ + 1))) {
            alias = T(i_ + 1).text;
            i_ += 2;
        } else if (Has(i_) && IsAliasToken(T(i_))) {
            alias = T(i_).text;
            ++i_;
        }
        Emit("AS " + Quote(alias), at);
        out_.exposedNames.push_back(FoldName(alias));
        // Table hints change nothing on a read-only catalog.
        if (T(i_).IsWord("WITH") && T(i_ + 1).IsOp("(")) {
            // WITH (...) hints are dropped by stepping over WITH and skipping the parenthesised
            // list. The bare (NOLOCK) form is skipped the same way.
            ++i_;
            SkipParens();
        } else if (T(i_).IsOp("(") && T(i_ + 1).IsWord("NOLOCK")) {
            SkipParens();
        }
        levels_.back().tableExpected = false;
    }

    // The token after the operand that starts at k: signs, then a parenthesised group, a call
    // or a (dotted) name, or one literal or variable.
    std::size_t OperandEnd(std::size_t k) const {
        // For a / -f(x) + 1, starting at '-', this skips the sign, passes f and its argument list,
        // and returns the index of '+'. The divisor therefore wraps only -f(x).
        while (Has(k) && (T(k).IsOp("-") || T(k).IsOp("+") || T(k).IsOp("~"))) {
            ++k;
        }
        const auto afterParens = [this](std::size_t open) {
            int depth = 0;
            // Counts depth from the opening '(' and returns the index after its matching ')', or
            // end_ if it never closes.
            do {
                depth += T(open).IsOp("(") ? 1 : T(open).IsOp(")") ? -1 : 0;
                ++open;
            } while (depth > 0 && Has(open));
            return open;
        };
        if (!Has(k)) {
            return k;
        }
        if (T(k).IsOp("(")) {
            return afterParens(k);
        }
        if (T(k).IsName()) {
            ++k;
            while (Has(k + 1) && T(k).IsOp(".") && T(k + 1).IsName()) {
                k += 2;
            }
            return Has(k) && T(k).IsOp("(") ? afterParens(k) : k;
        }
        return k + 1;
    }

    // Closes the tsql_divisor( calls whose operand ends before the current token.
    void CloseDivisors() {
        // The innermost open divisor sits on top of the stack, so it is closed before any divisor
        // that encloses it.
        while (!divisorEnds_.empty() && i_ >= divisorEnds_.back()) {
            Emit(")", i_);
            divisorEnds_.pop_back();
        }
    }

    // Expects i_ on a '(' and leaves it just past the matching ')', or at end_ when the
    // parentheses are unbalanced.
    void SkipParens() {
        int depth = 0;
        do {
            if (T(i_).IsOp("(")) {
                ++depth;
            } else if (T(i_).IsOp(")")) {
                --depth;
            }
            ++i_;
        } while (depth > 0 && Has(i_));
    }

    // Emits a column reference with each part quoted. When three or more parts begin with a
    // resolvable table, that prefix is cut to its last part. So sys.objects.name becomes
    // "objects"."name", which matches TableReference's default alias.
    void ColumnChain() {
        const std::size_t at = i_;
        auto parts = ReadChain();
        std::string text;
        if (parts.size() >= 3) {
            std::vector<std::string> prefix(parts.begin(), parts.end() - 1);
            if (tables_(prefix)) {
                parts = {prefix.back(), parts.back()};
            }
        }
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (k) {
                text += '.';
            }
            text += parts[k] == "*" ? "*" : Quote(parts[k]);
        }
        Emit(text, at);
    }

    // Reads TOP n, TOP (n) or TOP (@v) into the current level's limit. A variable is lower-cased
    // and registered through Variable without being emitted, because its text reappears later in
    // LIMIT.
    void Top() {
        const std::size_t at = i_;
        ++i_;
        std::string limit;
        if (T(i_).IsOp("(")) {
            const std::size_t open = i_;
            SkipParens();
            for (std::size_t k = open + 1; k + 1 < i_; ++k) {
                if (T(k).kind == TokenKind::Number) {
                    limit += T(k).text;
                } else if (T(k).kind == TokenKind::Variable) {
                    limit += LowerText(T(k).text);
                    Variable(T(k).text, k, false);
                } else {
                    Fail(SqlError{50000, 1, 16, T(at).line,
                                  "catalog-server supports TOP with a number only."});
                }
            }
        } else if (T(i_).kind == TokenKind::Number) {
            limit = T(i_).text;
            ++i_;
        } else {
            Fail(SyntaxErrorNear(t_, i_, end_));
            return;
        }
        // Refuses PERCENT and WITH TIES, which have no LIMIT form.
        if (T(i_).IsWord("PERCENT") || (T(i_).IsWord("WITH") && T(i_ + 1).IsWord("TIES"))) {
            Fail(SqlError{50000, 1, 16, T(at).line,
                          "catalog-server does not support TOP ... PERCENT or WITH TIES."});
            return;
        }
        levels_.back().limit = limit;
    }

    // Replaces a variable starting with @@ by the global resolver's literal. Any other variable
    // must be in parameters_ under its lower-case name; it is recorded once in out_.variables, in
    // order of first use, and emitted lower-cased, so @Name becomes @name. An unknown variable of
    // either kind raises error 137.
    void Variable(const std::string& written, std::size_t at, bool emit) {
        const std::string lower = LowerText(written);
        if (lower.rfind("@@", 0) == 0) {
            const auto g = globals_(lower);
            if (!g) {
                Fail(SqlError{137, 2, 15, T(at).line,
                              "Must declare the scalar variable \"" + written + "\"."});
                return;
            }
            if (emit) {
                Emit(g->literal, at);
            }
            return;
        }
        if (!parameters_.count(lower)) {
            Fail(SqlError{137, 2, 15, T(at).line,
                          "Must declare the scalar variable \"" + written + "\"."});
            return;
        }
        if (std::find(out_.variables.begin(), out_.variables.end(), lower) ==
            out_.variables.end()) {
            out_.variables.push_back(lower);
        }
        if (emit) {
            Emit(lower, at);
        }
    }

    // Reads a CONVERT/CAST target type [name [(n[, m])]] and returns its tokens.
    std::vector<const Token*> ReadType() {
        std::vector<const Token*> type;
        if (!T(i_).IsName()) {
            Fail(SyntaxErrorNear(t_, i_, end_));
            return type;
        }
        type.push_back(&T(i_++));
        // Collects tokens up to and including the first ')', so nvarchar(128) gives the tokens
        // nvarchar, (, 128 and ).
        if (T(i_).IsOp("(")) {
            while (Has(i_)) {
                type.push_back(&T(i_));
                if (T(i_++).IsOp(")")) {
                    break;
                }
            }
        }
        return type;
    }

    void Step() {
        // Closes pending divisors first, so each tsql_divisor( ... ) ends before the token that
        // follows its operand is emitted.
        CloseDivisors();
        const Token& tok = T(i_);
        Level& level = levels_.back();
        // Start of an item of the outermost select list: alias = expr.
        if (levels_.size() == 1 && level.clause == Clause::Select && itemStart_ &&
            (tok.IsName() || tok.kind == TokenKind::String) && T(i_ + 1).IsOp("=") &&
            !T(i_ + 2).IsOp("=")) {
            // For name = expr at the start of an outer select item, the alias and '=' are consumed
            // here before either is emitted. FinishItem later adds AS "name". A second '=' after
            // the first rules this case out.
            pendingAlias_ = tok.text;
            i_ += 2;
            itemStart_ = false;
            return;
        }
        // Any other token means the item has already started, so a later x = y in the same item is
        // a comparison.
        itemStart_ = false;
        switch (tok.kind) {
            case TokenKind::String:
                Emit(StringLiteral(tok.text), i_);
                ++i_;
                return;
            case TokenKind::Number:
                Emit(tok.text, i_);
                ++i_;
                return;
            case TokenKind::Variable:
                Variable(tok.text, i_, true);
                ++i_;
                return;
            case TokenKind::Operator:
                Operator();
                return;
            case TokenKind::QuotedName:
                if (level.clause == Clause::From && level.tableExpected) {
                    TableReference();
                } else {
                    ColumnChain();
                }
                return;
            case TokenKind::Name:
                break;
        }
        // Inside CAST( only the type name is emitted and its length tokens are read away, so
        // CAST(x AS nvarchar(50)) becomes CAST(x AS nvarchar).
        if (level.cast && tok.IsWord("AS")) {
            ++i_;
            const auto type = ReadType();
            if (!type.empty()) {
                Emit("AS " + type[0]->text, i_ - 1);
            }
            return;
        }
        // Rewrites CONVERT(type, x[, style]) as CAST(x AS type): the type is read now, CAST( is
        // emitted, and the pushed level carries the AS suffix that Operator emits before the
        // closing parenthesis. For example, CONVERT(nvarchar(128), name, 1) becomes CAST( "name"
        // AS nvarchar ).
        if (tok.IsWord("CONVERT") && T(i_ + 1).IsOp("(")) {
            const std::size_t at = i_;
            i_ += 2;
            const auto type = ReadType();
            if (type.empty() || !T(i_).IsOp(",")) {
                Fail(SyntaxErrorNear(t_, i_, end_));
                return;
            }
            ++i_;
            Emit("CAST(", at);
            // The inner level inherits the current clause so that clause-dependent handling
            // continues inside the parentheses.
            Level inner;
            inner.clause = level.clause;
            inner.closeSuffix = "AS " + type[0]->text;
            levels_.push_back(inner);
            return;
        }
        if (tok.IsWord("CAST") && T(i_ + 1).IsOp("(")) {
            Emit("CAST(", i_);
            i_ += 2;
            Level inner;
            inner.clause = level.clause;
            inner.cast = true;
            levels_.push_back(inner);
            return;
        }
        // Treats a name followed by '(' that is not a handled keyword as a call. Only functions
        // known to IsTsqlFunction, CTE names and ISNULL pass; anything else raises error 195.
        if (!IsHandledKeyword(tok) && T(i_ + 1).IsOp("(")) {
            // A function call.
            std::string name = tok.text;
            const std::string upper = UpperText(name);
            const bool tableHint = level.clause == Clause::From && level.tableExpected;
            if (tableHint && !tables_({tok.text})) {
                // A table-valued function: none is served, and SQLite's own (pragma_table_info,
                // json_each, ...) must stay out of reach.
                Fail(SqlError{208, 1, 16, tok.line, "Invalid object name '" + name + "'."});
                return;
            }
            const bool commonTable = cteNames_.count(FoldName(name)) != 0;  // WITH r (n) AS
            if (!tableHint && !commonTable && upper != "LEFT" && upper != "RIGHT" &&
                upper != "ISNULL" && !IsTsqlFunction(LowerText(name))) {
                Fail(SqlError{195, 1, 15, tok.line,
                              "'" + name + "' is not a recognized built-in function name."});
                return;
            }
            // Routes these calls to tsql_-prefixed functions, so ISNULL( is emitted as
            // tsql_isnull(.
            if (upper == "LEFT" || upper == "RIGHT" || upper == "ISNULL") {
                name = "tsql_" + LowerText(name);
            }
            // This flag is assigned on every call, so only a name-returning call leaves it set for
            // the '(' that follows. Operator then adds COLLATE MSSQL after that call's closing
            // parenthesis.
            collateNextCall_ = ReturnsName(upper);
            Emit(name, i_);
            ++i_;
            return;
        }
        // LEFT and RIGHT reach this branch instead of the one above because they are handled
        // keywords.
        if ((tok.IsWord("LEFT") || tok.IsWord("RIGHT")) && T(i_ + 1).IsOp("(")) {
            Emit("tsql_" + LowerText(tok.text), i_);
            ++i_;
            return;
        }
        if (IsHandledKeyword(tok)) {
            Keyword();
            return;
        }
        // Refuses reserved words this translator does not handle as syntax errors instead of
        // passing them to SQLite.
        if (IsReservedKeyword(tok.text)) {
            Fail(SyntaxErrorNear(t_, i_, end_));
            return;
        }
        // Any other name is a table when FROM expects one, and a column reference otherwise.
        if (level.clause == Clause::From && level.tableExpected) {
            TableReference();
        } else {
            ColumnChain();
        }
    }

    void Keyword() {
        const Token& tok = T(i_);
        Level& level = levels_.back();
        const std::size_t at = i_;
        if (tok.IsWord("SELECT")) {
            level.clause = Clause::Select;
            Emit("SELECT", at);
            ++i_;
            if (T(i_).IsWord("DISTINCT") || T(i_).IsWord("ALL")) {
                Emit(UpperText(T(i_).text), i_);
                ++i_;
            }
            if (T(i_).IsWord("TOP")) {
                Top();
            }
            // Only the first SELECT at the outermost level starts select-list tracking, so with
            // UNION only the first branch's items are analysed. Each item records its first token
            // and its output offset.
            if (levels_.size() == 1 && !selectListSeen_) {
                selectListSeen_ = true;
                inOuterSelectList_ = true;
                items_.push_back({i_, i_, "", out_.sql.size()});
                itemStart_ = true;
            }
            return;
        }
        // These words end the outermost select list, which finishes its last item and emits any
        // pending alias.
        if (tok.IsWord("FROM") || tok.IsWord("WHERE") || tok.IsWord("GROUP") ||
            tok.IsWord("HAVING") || tok.IsWord("ORDER") || tok.IsWord("UNION") ||
            tok.IsWord("EXCEPT") || tok.IsWord("INTERSECT")) {
            EndOuterSelectList();
        }
        if (tok.IsWord("FROM")) {
            level.clause = Clause::From;
            level.tableExpected = true;
        } else if (tok.IsWord("JOIN")) {
            level.clause = Clause::From;
            level.tableExpected = true;
        } else if (tok.IsWord("ON") && level.clause == Clause::From) {
            // ON changes the clause only after FROM or JOIN; anywhere else it is just emitted.
            level.clause = Clause::On;
        } else if (tok.IsWord("WHERE")) {
            level.clause = Clause::Where;
        } else if (tok.IsWord("GROUP")) {
            level.clause = Clause::GroupBy;
        } else if (tok.IsWord("HAVING")) {
            level.clause = Clause::Having;
        } else if (tok.IsWord("ORDER")) {
            level.clause = Clause::OrderBy;
        } else if (tok.IsWord("UNION") || tok.IsWord("EXCEPT") || tok.IsWord("INTERSECT")) {
            // A TOP on this level would be emitted as a LIMIT after the whole compound statement,
            // so it is refused.
            if (level.limit) {
                Fail(SqlError{50000, 1, 16, tok.line,
                              "catalog-server does not support TOP inside UNION."});
                return;
            }
            level.clause = Clause::None;
        } else if ((tok.IsWord("INNER") || tok.IsWord("LEFT") || tok.IsWord("RIGHT") ||
                    tok.IsWord("FULL") || tok.IsWord("CROSS")) &&
                   level.clause == Clause::On) {
            // After an ON condition, a join word returns the clause to From; JOIN then sets
            // tableExpected.
            level.clause = Clause::From;
        } else if (tok.IsWord("COLLATE")) {
            // Names already compare as the default collation does.
            i_ += 2;
            return;
        } else if (tok.IsWord("WITH") && i_ == begin_) {
            // A leading WITH clears the clause, so the CTE names after it are emitted as column
            // references rather than resolved as tables.
            level.clause = Clause::None;
        }
        Emit(UpperText(tok.text), at);
        ++i_;
    }

    void EndOuterSelectList() {
        if (levels_.size() == 1 && inOuterSelectList_) {
            inOuterSelectList_ = false;
            FinishItem();
        }
    }

    // Closes the current item at i_. For alias = expr it also emits AS "alias" at the item's end
    // in the output.
    void FinishItem() {
        if (items_.empty()) {
            return;
        }
        auto& item = items_.back();
        item.end = i_;
        item.alias = pendingAlias_;
        if (!pendingAlias_.empty()) {
            Emit("AS " + Quote(pendingAlias_), i_);
            pendingAlias_.clear();
        }
    }

    // Translates one operator token. Parentheses push and pop levels, and several operators are
    // rewritten for SQLite.
    void Operator() {
        const Token& tok = T(i_);
        const std::size_t at = i_;
        Level& level = levels_.back();
        if (tok.IsOp("(")) {
            Emit("(", at);
            ++i_;
            const Clause clause = level.clause;
            Level& inner = levels_.emplace_back();  // `level` dies with the vector's growth
            inner.clause = clause;
            // exchange clears the flag, so only the parenthesis right after a name-returning call
            // gets the COLLATE.
            if (std::exchange(collateNextCall_, false)) {
                inner.afterClose = "COLLATE MSSQL";
            }
            return;
        }
        if (tok.IsOp(")")) {
            if (levels_.size() == 1) {
                Fail(SyntaxErrorNear(t_, i_, end_));
                return;
            }
            // Copies the level before pop_back destroys it. At the close the output order is
            // LIMIT, the CONVERT suffix, ')', then the COLLATE text, so (SELECT TOP 1 x FROM t)
            // ends with LIMIT 1 ).
            Level inner = levels_.back();
            CloseSelectScope(inner);
            levels_.pop_back();
            if (!inner.closeSuffix.empty()) {
                Emit(inner.closeSuffix, at);
            }
            Emit(")", at);
            if (!inner.afterClose.empty()) {
                Emit(inner.afterClose, at);
            }
            ++i_;
            return;
        }
        if (tok.IsOp(",")) {
            if (level.dropRest) {
                return;
            }
            // A comma directly inside CONVERT's level starts the style argument. It is skipped up
            // to, but not including, the closing ')', with nested parentheses skipped whole.
            if (!level.closeSuffix.empty()) {
                // CONVERT's style argument: formatting of dates, nothing to do for names.
                while (Has(i_) && !T(i_).IsOp(")")) {
                    if (T(i_).IsOp("(")) {
                        SkipParens();
                    } else {
                        ++i_;
                    }
                }
                return;
            }
            // A comma in the outer select list finishes one item and starts the next at the
            // following token.
            if (levels_.size() == 1 && inOuterSelectList_) {
                FinishItem();
                Emit(",", at);
                ++i_;
                items_.push_back({i_, i_, "", out_.sql.size()});
                itemStart_ = true;
                return;
            }
            // A comma in FROM introduces another table, which TableReference then reads.
            if (level.clause == Clause::From) {
                level.tableExpected = true;
            }
            Emit(",", at);
            ++i_;
            return;
        }
        // Turns a / b into a / tsql_divisor( b ). The ')' is emitted by CloseDivisors once i_
        // reaches the end of b's operand.
        if (tok.IsOp("/") || tok.IsOp("%")) {
            // SQLite divides by zero into NULL; T-SQL raises 8134.
            Emit(tok.text + " tsql_divisor(", at);
            ++i_;
            divisorEnds_.push_back(OperandEnd(i_));
            return;
        }
        static const char* const kPlain[] = {".",  "*",  "-",  "/",  "%", "=", "<", ">",
                                             "<=", ">=", "<>", "!=", "&", "|", "^", "~"};
        for (const char* op : kPlain) {
            if (tok.IsOp(op)) {
                Emit(tok.text, at);
                ++i_;
                return;
            }
        }
        // !< and !> become >= and <=.
        if (tok.IsOp("!<")) {
            Emit(">=", at);
            ++i_;
            return;
        }
        if (tok.IsOp("!>")) {
            Emit("<=", at);
            ++i_;
            return;
        }
        // Turns 'a' + x into 'a' || x. x + y with no string literal beside the '+' stays +.
        if (tok.IsOp("+")) {
            // '+' joins texts in T-SQL; next to a string literal it cannot be arithmetic.
            const bool text = (at > begin_ && T(at - 1).kind == TokenKind::String) ||
                              T(at + 1).kind == TokenKind::String;
            Emit(text ? "||" : "+", at);
            ++i_;
            return;
        }
        // Any operator not handled above is a syntax error.
        Fail(SyntaxErrorNear(t_, i_, end_));
    }

    // Builds one OutputHint for each recorded select item from its source tokens. An explicit or
    // trailing alias names the item, a bare or dotted column takes its last part as the name, and
    // CAST, CONVERT, known calls and single literals supply a type. Other expressions stay unnamed
    // and untyped.
    std::vector<OutputHint> AnalyzeOutputs() {
        std::vector<OutputHint> hints;
        for (const auto& item : items_) {
            OutputHint hint;
            std::vector<const Token*> toks;
            for (std::size_t k = item.begin; k < item.end; ++k) {
                toks.push_back(&t_[k]);
            }
            if (!item.alias.empty()) {
                // alias = expr: the tokens after '=' are the expression
                hint.name = item.alias;
                hint.named = true;
                // An alias = expr item begins at the alias token, so its first two tokens are the
                // alias and '='.
                if (toks.size() >= 2) {
                    toks.erase(toks.begin(), toks.begin() + 2);
                }
            }
            if (toks.empty()) {
                hints.push_back(hint);
                continue;
            }
            // * and t.* expand to several columns, so only the star flag is set.
            if (toks.back()->IsOp("*")) {
                hint.star = true;
                hints.push_back(hint);
                continue;
            }
            // Looks for a trailing alias, as in expr AS n, expr n or COUNT(*) c. A name after '.'
            // belongs to a column chain, and a string is accepted as an alias only after AS.
            if (!hint.named && toks.size() >= 2) {
                const Token* last = toks.back();
                const Token* before = toks[toks.size() - 2];
                const bool aliasToken =
                    last->kind == TokenKind::QuotedName || last->kind == TokenKind::String ||
                    (last->kind == TokenKind::Name && !IsHandledKeyword(*last) &&
                     !IsReservedKeyword(last->text));
                if (aliasToken &&
                    (before->IsWord("AS") ||
                     (!before->IsOp(".") && last->kind != TokenKind::String &&
                      (before->IsName() || before->IsOp(")") || before->kind == TokenKind::Number ||
                       before->kind == TokenKind::String || before->kind == TokenKind::Variable ||
                       before->IsWord("END"))))) {
                    hint.name = last->text;
                    hint.named = true;
                    toks.pop_back();
                    if (toks.back()->IsWord("AS")) {
                        toks.pop_back();
                    }
                }
            }
            // A plain column: its own name and declared type.
            bool chain = !toks.empty() && toks[0]->IsName();
            for (std::size_t k = 0; k < toks.size() && chain; ++k) {
                chain = (k % 2 == 0) ? toks[k]->IsName() : toks[k]->IsOp(".");
            }
            // An odd-length run of names separated by '.', such as o.name, is a plain column named
            // after its last part.
            if (chain && toks.size() % 2 == 1) {
                if (!hint.named) {
                    hint.name = toks.back()->text;
                    hint.named = true;
                }
            } else if (toks.size() >= 3 && toks[0]->kind == TokenKind::Name && toks[1]->IsOp("(") &&
                       toks.back()->IsOp(")")) {
                const std::string fn = UpperText(toks[0]->text);
                // For CAST the last AS in the item decides, and the tokens after it, up to the
                // final ')', form the type.
                if (fn == "CAST") {
                    for (std::size_t k = 2; k < toks.size(); ++k) {
                        if (toks[k]->IsWord("AS")) {
                            hint.type =
                                CastType({toks.begin() + static_cast<long>(k) + 1, toks.end() - 1});
                        }
                    }
                } else if (fn == "CONVERT") {
                    std::vector<const Token*> type;
                    // CONVERT's type is every token before the first comma.
                    for (std::size_t k = 2; k < toks.size() && !toks[k]->IsOp(","); ++k) {
                        type.push_back(toks[k]);
                    }
                    hint.type = CastType(type);
                } else {
                    hint.type = FunctionType(fn);
                }
            } else if (toks.size() == 1 && toks[0]->kind == TokenKind::Number &&
                       toks[0]->text.find_first_of(".eE") == std::string::npos) {
                // An integer literal such as 1 is a non-null Int; 1.5 and 1e3 stay untyped.
                hint.type = MakeColumn(ColumnType::Int);
                hint.type->nullable = false;
            } else if (toks.size() == 1 && toks[0]->kind == TokenKind::String) {
                // A string literal is a non-null NVarChar whose length is its code-point count, at
                // least 1, so '' gives 1 and 'abc' gives 3.
                hint.type =
                    MakeColumn(ColumnType::NVarChar,
                               std::max<int>(1, static_cast<int>(CodePointCount(toks[0]->text))));
                hint.type->nullable = false;
            } else if (toks.size() == 1 && toks[0]->kind == TokenKind::Variable &&
                       toks[0]->text.rfind("@@", 0) == 0) {
                if (const auto g = globals_(LowerText(toks[0]->text))) {
                    hint.type = g->column;
                }
            } else if (toks.size() == 1 && toks[0]->IsWord("NULL")) {
                // A bare NULL is typed Int and stays nullable.
                hint.type = MakeColumn(ColumnType::Int);
            }
            hints.push_back(hint);
        }
        return hints;
    }

    // Holds the token range of one outer select-list item, its alias from alias = expr, and the
    // output offset where its text starts.
    struct Item {
        std::size_t begin;
        std::size_t end;
        std::string alias;
        std::size_t outOffset;
    };

    // References to the caller's tokens and resolvers, which must outlive Run.
    const std::vector<Token>& t_;
    std::size_t begin_;
    std::size_t end_;
    const TableResolver& tables_;
    const GlobalResolver& globals_;
    const Parameters& parameters_;
    std::size_t i_ = 0;
    std::vector<Level> levels_;
    std::set<std::string> cteNames_;
    std::vector<std::size_t> divisorEnds_;  // where each open tsql_divisor( operand ends
    Translation out_;
    std::optional<SqlError> error_;
    std::vector<Item> items_;
    // Stops later SELECTs, such as those after UNION, from starting another select list.
    bool selectListSeen_ = false;
    bool inOuterSelectList_ = false;
    // True right after SELECT or an outer select-list comma, where an alias = expr pair may start.
    bool itemStart_ = false;
    bool collateNextCall_ = false;  // the call just emitted returns a name
    // The alias read from alias = expr, held until FinishItem emits it after AS.
    std::string pendingAlias_;
};

}  // namespace

// Builds SQL Server's syntax error for the token at i, clamped to the last token of the range. A
// reserved keyword there gives error 156; any other token gives error 102 with the token's text.
SqlError SyntaxErrorNear(const std::vector<Token>& tokens, std::size_t i, std::size_t end) {
    if (i >= end) {
        i = end > 0 ? end - 1 : 0;
    }
    if (tokens.empty()) {
        return SqlError{102, 1, 15, 1, "Incorrect syntax near ''."};
    }
    const Token& t = tokens[std::min(i, tokens.size() - 1)];
    if (t.kind == TokenKind::Name && IsReservedKeyword(t.text)) {
        return SqlError{156, 1, 15, t.line, "Incorrect syntax near the keyword '" + t.text + "'."};
    }
    std::string shown = t.text;
    if (t.kind == TokenKind::String) {
        shown = t.text;
    }
    return SqlError{102, 1, 15, t.line, "Incorrect syntax near '" + shown + "'."};
}

// Builds a fresh Translator for each call and returns either the translation or the first error.
std::variant<Translation, SqlError> TranslateSelect(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const TableResolver& tables,
                                                    const GlobalResolver& globals,
                                                    const Parameters& parameters) {
    Translator translator(tokens, begin, end, tables, globals, parameters);
    return translator.Run();
}

}  // namespace catalog_server
