#pragma once

// The query-shape reader's state and its rules, shared by query_shape.cpp (queries, SELECT
// lists, FROM and its joins) and query_shape_expressions.cpp (expressions, and the functions
// and members whose types SQL Server documents).

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "query_shape.h"
#include "type_rules.h"

namespace catalog_server::shape {

using namespace type_rules;

// Thrown inside the reader only, and turned into a ShapeError at its entry points.
struct Refusal {
    int line;
    std::string reason;
};

struct Source {
    std::string alias;
    std::vector<ColumnDef> columns;
    bool opaque = false;  // a table function: its columns are not known here
};

class ShapeReader {
public:
    // Reads tokens [0, end): every index at or past end answers an end token, so that a text
    // which stops early is refused instead of read past.
    ShapeReader(const std::vector<Token>& tokens, std::size_t end, const Lookups& lookups)
        : t_(tokens), end_(std::min(end, tokens.size())), lookups_(lookups) {
        end_token_.line = end_ > 0 ? t_[end_ - 1].line : 1;
    }

    std::vector<ColumnDef> Query(std::size_t from, std::size_t to);

    static Typed AsTyped(const ColumnDef& c);

    Typed Expression(std::size_t from, std::size_t to, const std::vector<Source>& sources);

    std::vector<std::pair<int, std::string>> beyond;

private:
    const Token& T(std::size_t k) const { return k < end_ ? t_[k] : end_token_; }

    [[noreturn]] void Refuse(std::size_t at, std::string reason) const;

    // SQL Server's wording for a text that stops or turns where it cannot.
    [[noreturn]] void RefuseSyntax(std::size_t at) const;

    Typed Beyond(std::size_t at, const std::string& what);

    std::size_t AfterParens(std::size_t open, std::size_t to) const;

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
                                    std::initializer_list<const char*> words) const;

    // Where each comma-separated part of [from, to) starts, and to + 1 as the last.
    std::vector<std::size_t> SplitCommas(std::size_t from, std::size_t to) const;

    std::vector<std::string> NameList(std::size_t& p, std::size_t to);

    static void Rename(std::vector<ColumnDef>& columns, const std::vector<std::string>& names);

    // A query whose columns a list after it names (a CTE's or a derived table's): its own
    // columns need no names.
    std::vector<ColumnDef> NamedLater(bool named, std::size_t from, std::size_t to);

    std::size_t CommonTables(std::size_t p, std::size_t to);

    std::vector<ColumnDef> Select(std::size_t from, std::size_t to);

    void Item(std::size_t from, std::size_t to, const std::vector<Source>& sources,
              std::vector<ColumnDef>& columns);

    static bool IsJoinWord(const Token& t);

    static void MakeNullable(std::vector<Source>& sources);

    // One table source with the joins, applies and pivots that follow it.
    void JoinedSources(std::size_t& p, std::size_t to, std::vector<Source>& out);

    void Joins(std::size_t& p, std::size_t to, std::vector<Source>& left);

    std::string Alias(std::size_t& p, std::size_t to, std::string fallback);

    void Primary(std::size_t& p, std::size_t to, std::vector<Source>& out);

    // PIVOT (agg(value) FOR column IN ([a], [b])) AS alias, and UNPIVOT (value FOR name IN (..)).
    void Pivot(std::size_t& p, std::size_t to, std::vector<Source>& sources);

    // ---- expressions ----

    Typed Additive(std::size_t& p, std::size_t to, const std::vector<Source>& sources);

    Typed Multiplicative(std::size_t& p, std::size_t to, const std::vector<Source>& sources);

    Typed Unary(std::size_t& p, std::size_t to, const std::vector<Source>& sources);

    // A data type as written after CAST ... AS or in CONVERT.
    Typed TypeAt(std::size_t& p, std::size_t to);

    // A column of the query's own sources, else of an enclosing query's (a correlated
    // reference), innermost first.
    const ColumnDef* Column(const std::vector<std::string>& parts,
                            const std::vector<Source>& sources, bool& opaque) const;

    // The arguments' types; the first `words` of them are keywords (DATEADD's day, ...).
    std::vector<Typed> Arguments(std::size_t open, std::size_t close,
                                 const std::vector<Source>& sources, std::size_t words = 0);

    Typed Primary(std::size_t& p, std::size_t to, const std::vector<Source>& sources);

    static Typed Clr(const DataType& type);

    // column.Method(...) between open and close, or column.Property when close is 0: a member
    // of the column's CLR or xml type.
    std::optional<DataType> Member(const std::vector<std::string>& parts, std::size_t open,
                                   std::size_t close, const std::vector<Source>& sources) const;

    // schema.function(...): the scalar function's declared type.
    Typed UserFunction(const std::vector<std::string>& parts, std::size_t at, std::size_t open,
                       std::size_t close, const std::vector<Source>& sources);

    Typed Case(std::size_t& p, std::size_t to, const std::vector<Source>& sources);

    Typed Call(const std::string& fn, std::size_t open, std::size_t close,
               const std::vector<Source>& sources);

    const std::vector<Token>& t_;
    std::size_t end_;
    Token end_token_;
    const Lookups& lookups_;
    std::map<std::string, std::vector<ColumnDef>> commonTables_;
    bool namedLater_ = false;
    std::vector<const std::vector<Source>*> outer_;  // the sources of enclosing queries
};

}  // namespace catalog_server::shape
