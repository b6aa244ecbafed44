#pragma once

// What the files that fill the catalog store share: the shape of a store table, the values of
// a row, what SQL Server reports about a column's type, and where rows go.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model.h"

namespace catalog_server {

struct ColumnSpec {
    const char* name;
    const char* type;  // SQL Server type; text types get the MSSQL collation
    bool notNull;
};

struct TableSpec {
    const char* name;
    std::vector<ColumnSpec> columns;
    std::vector<const char*> indexes;  // column lists to index
    // A view over other store tables instead of rows of its own (columns and indexes unused).
    const char* view = nullptr;
};

// A value to bind. Texts mostly point into the model or into temporaries of the statement that
// inserts the row, so building hundreds of thousands of rows allocates almost nothing.
using Cell = std::variant<std::monostate, std::int64_t, std::string_view, std::string>;
using Row = std::vector<Cell>;
inline const Cell kNull{};
inline Cell I(std::int64_t v) {
    return Cell{v};
}
inline Cell S(std::string_view v) {
    return Cell{v};
}
inline Cell Owned(std::string v) {
    return Cell{std::move(v)};
}
inline Cell OptI(const std::optional<int>& v) {
    return v ? Cell{std::int64_t{*v}} : kNull;
}

// What SQL Server reports about a column of a given type in syscolumns and
// INFORMATION_SCHEMA.COLUMNS.
struct TypeFacts {
    int systemTypeId = 0;
    int bytes = 0;
    int xprec = 0;
    int xscale = 0;
    bool character = false;
    bool unicode = false;
    std::optional<int> charMax;
    std::optional<int> octets;
    std::optional<int> numericPrecision;
    std::optional<int> numericRadix;
    std::optional<int> numericScale;
    std::optional<int> datetimePrecision;
};
TypeFacts Facts(const DataType& t);

inline constexpr const char* kCollation = "SQL_Latin1_General_CP1_CI_AS";
inline constexpr int kCollationId = 872468488;

inline std::string_view CollationOf(const ColumnDef& c) {
    return c.collation.empty() ? std::string_view(kCollation) : std::string_view(c.collation);
}

// sys.objects.type_desc of a type code.
const char* TypeDescription(std::string_view xtype);

// A DEFAULT's text as the catalog shows it: one pair of parentheses, two around a number.
std::string DefaultDefinition(std::string text);

// Where the rows of the store tables go.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Insert(const char* table, const Row& row) = 0;
};

// The catalog views of sys (sys.objects, sys.tables, sys.columns, ...): their store tables, and
// their rows for db.
const std::vector<TableSpec>& CatalogViewSpecs();
void FillCatalogViews(const Database& db, std::string_view created, RowSink& sink);

}  // namespace catalog_server
