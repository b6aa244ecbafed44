#include "user_tables.h"

#include <algorithm>

#include "text.h"

namespace catalog_server {
namespace {

std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// The declared type the session reads back: the integer types, bit and datetime as they are,
// character types as nvarchar of their length, and the rest as text as wide as SQL Server shows
// their values, since the wire here carries no other types.
std::string Declared(const DataType& t) {
    const std::string& n = t.name;
    if (n == "int" || n == "smallint" || n == "tinyint" || n == "bigint" || n == "bit" ||
        n == "datetime") {
        return n;
    }
    if (t.sysname) {
        return "sysname";
    }
    const auto text = [](int length) {
        return "nvarchar(" + std::to_string(length < 0 ? -1 : std::max(1, length)) + ")";
    };
    if (n == "char" || n == "varchar" || n == "nchar" || n == "nvarchar") {
        return text(t.length);
    }
    if (n == "binary" || n == "varbinary") {
        return text(t.length < 0 ? -1 : 2 + 2 * t.length);  // 0x and two digits a byte
    }
    if (n == "decimal" || n == "numeric") {
        return text(t.precision + 2);
    }
    static const std::pair<const char*, int> kWidths[] = {
        {"money", 21},          {"smallmoney", 12},
        {"float", 24},          {"real", 14},
        {"smalldatetime", 19},  {"date", 10},
        {"time", 16},           {"datetime2", 27},
        {"datetimeoffset", 34}, {"uniqueidentifier", 36},
        {"timestamp", 18},      {"sql_variant", 8000}};
    for (const auto& [name, width] : kWidths) {
        if (n == name) {
            return text(width);
        }
    }
    return text(-1);  // text, ntext, image, xml and the CLR types
}

}  // namespace

const TableDef* FindUserTable(const Database& db, const std::vector<std::string>& parts) {
    if (parts.empty() || parts.size() > 3 ||
        (parts.size() == 3 && !parts[0].empty() && !EqualsNoCase(parts[0], db.name))) {
        return nullptr;
    }
    const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
    const SchemaDef* s = db.FindSchema(schema.empty() ? "dbo" : schema);
    const auto id = s ? db.ObjectIdOf(s->id, parts.back()) : std::nullopt;
    return id ? db.TableById(*id) : nullptr;
}

std::string UserTableStoreName(const Database& db, const TableDef& table) {
    return "user:" + db.SchemaName(table.schemaId) + "." + table.name;
}

std::string UserTableDefinition(const Database& db, const TableDef& table) {
    std::string sql = "CREATE TEMP TABLE " + Quoted(UserTableStoreName(db, table)) + " (";
    bool first = true;
    for (const ColumnDef& c : table.columns) {
        if (c.hidden) {
            continue;
        }
        const std::string type = Declared(c.type);
        sql += (first ? "" : ", ") + Quoted(c.name) + " " + type;
        if (type.starts_with("nvarchar") || type == "sysname") {
            sql += " COLLATE MSSQL";
        }
        if (!c.nullable) {
            sql += " NOT NULL";
        }
        first = false;
    }
    return sql + ")";
}

}  // namespace catalog_server
