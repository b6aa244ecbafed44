#pragma once

// The columns a SELECT returns and the type of an expression, as SQL Server describes them for a
// view or a computed column: names, data types by its type precedence and arithmetic rules,
// nullability (outer joins, ISNULL against COALESCE, "most expressions are nullable") and
// collation. Where an expression goes beyond what is read here, the column is still given (as
// nvarchar(4000)) and the reason is noted, for the caller to warn.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lexer.h"
#include "model.h"

namespace catalog_server {

// The columns of a table or view named by its parts as written ([db.][schema.]name), or null
// when it names nothing.
using TableLookup = std::function<const std::vector<ColumnDef>*(const std::vector<std::string>&)>;
// The return type of a scalar function named by its parts, or nullopt.
using FunctionLookup = std::function<std::optional<DataType>(const std::vector<std::string>&)>;

struct Lookups {
    TableLookup tables;
    FunctionLookup functions;
};

struct QueryShape {
    std::vector<ColumnDef> columns;
    std::vector<std::pair<int, std::string>> beyond;  // line, what could not be typed
};

// Something SQL Server itself would refuse: an unknown table or column, a column without name.
struct ShapeError {
    int line = 0;
    std::string reason;
};

// A system data type written at p (int, nvarchar(50), decimal(9, 2), sysname, ...), moving p
// past it; nullopt when the name is no system type or its arguments are malformed.
std::optional<DataType> ReadSystemType(const std::vector<Token>& tokens, std::size_t& p,
                                       std::size_t end);

// Reads tokens [begin, end): [WITH cte AS (...)] SELECT ... [UNION ...].
std::variant<QueryShape, ShapeError> ReadQueryShape(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const Lookups& lookups);

// Types the expression in tokens [begin, end) over the given columns (a computed column's
// table); the column's name is left empty.
std::variant<QueryShape, ShapeError> TypeExpression(const std::vector<Token>& tokens,
                                                    std::size_t begin, std::size_t end,
                                                    const std::vector<ColumnDef>& columns,
                                                    const Lookups& lookups);

}  // namespace catalog_server
