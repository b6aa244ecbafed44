/*
 * Builds the catalog as an in-memory SQLite database and returns it serialized. BuildStore opens
 * the database, registers the MSSQL collation and runs a Builder. The Builder creates a table for
 * each non-view TableSpec from Specs. It fills those tables inside one transaction from the
 * Database model and from FillCatalogViews, and then creates the views and indexes. Every row
 * passes through Builder::Insert, which prepares and caches one INSERT per table. Insert records
 * failures in error_, and Run checks error_ only after all filling is done.
 */
#include "store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <variant>

#include "engine.h"
#include "functions.h"
#include "store_rows.h"
#include "text.h"

namespace catalog_server {
namespace {

// Table layouts, built once. Each entry has a name, its columns (name, SQL type, NOT NULL flag)
// and a list of column lists, each of which becomes one index. The sysreferences entry has no
// columns here; Run takes them from ReferenceColumns.
const std::vector<TableSpec>& Specs() {
    static const std::vector<TableSpec> specs = [] {
        std::vector<TableSpec> all = {
            {"sysobjects",
             {{"name", "sysname", true},          {"id", "int", true},
              {"xtype", "char(2)", true},         {"uid", "smallint", false},
              {"info", "smallint", false},        {"status", "int", false},
              {"base_schema_ver", "int", false},  {"replinfo", "int", false},
              {"parent_obj", "int", true},        {"crdate", "datetime", true},
              {"ftcatid", "smallint", false},     {"schema_ver", "int", false},
              {"stats_schema_ver", "int", false}, {"type", "char(2)", false},
              {"userstat", "smallint", false},    {"sysstat", "smallint", false},
              {"indexdel", "smallint", false},    {"refdate", "datetime", true},
              {"version", "int", false},          {"deltrig", "int", false},
              {"instrig", "int", false},          {"updtrig", "int", false},
              {"seltrig", "int", false},          {"category", "int", false},
              {"cache", "smallint", false}},
             {"id", "name"}},
            {"syscolumns",
             {{"name", "sysname", false},
              {"id", "int", true},
              {"xtype", "tinyint", true},
              {"typestat", "tinyint", false},
              {"xusertype", "smallint", false},
              {"length", "smallint", true},
              {"xprec", "tinyint", true},
              {"xscale", "tinyint", true},
              {"colid", "smallint", false},
              {"xoffset", "smallint", false},
              {"bitpos", "tinyint", false},
              {"reserved", "tinyint", false},
              {"colstat", "smallint", false},
              {"cdefault", "int", true},
              {"domain", "int", true},
              {"number", "smallint", false},
              {"colorder", "smallint", false},
              {"autoval", "varbinary(8000)", false},
              {"offset", "smallint", false},
              {"collationid", "int", true},
              {"language", "int", false},
              {"status", "tinyint", false},
              {"type", "tinyint", true},
              {"usertype", "smallint", false},
              {"printfmt", "varchar(255)", false},
              {"prec", "smallint", false},
              {"scale", "int", false},
              {"iscomputed", "int", false},
              {"isoutparam", "int", false},
              {"isnullable", "int", false},
              {"collation", "sysname", false},
              {"tdscollation", "binary(5)", false}},
             {"id, colid"}},
            {"sysindexes",
             {{"id", "int", true},
              {"status", "int", false},
              {"first", "binary(6)", false},
              {"indid", "smallint", false},
              {"root", "binary(6)", false},
              {"minlen", "smallint", false},
              {"keycnt", "smallint", false},
              {"groupid", "smallint", false},
              {"dpages", "int", false},
              {"reserved", "int", false},
              {"used", "int", false},
              {"rowcnt", "bigint", false},
              {"rowmodctr", "int", false},
              {"reserved3", "tinyint", false},
              {"reserved4", "tinyint", false},
              {"xmaxlen", "smallint", false},
              {"maxirow", "smallint", false},
              {"OrigFillFactor", "tinyint", false},
              {"StatVersion", "tinyint", false},
              {"reserved2", "int", false},
              {"FirstIAM", "binary(6)", false},
              {"impid", "smallint", false},
              {"lockflags", "smallint", false},
              {"pgmodctr", "int", false},
              {"keys", "varbinary(1088)", false},
              {"name", "sysname", false},
              {"statblob", "image", false},
              {"maxlen", "int", false},
              {"rows", "int", false}},
             {"id, indid", "name"}},
            {"sysindexkeys",
             {{"id", "int", true},
              {"indid", "smallint", false},
              {"colid", "smallint", false},
              {"keyno", "smallint", false}},
             {"id, indid"}},
            {"sysreferences", {}, {"fkeyid", "rkeyid", "constid"}},
            {"INFORMATION_SCHEMA.TABLES",
             {{"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "sysname", false},
              {"TABLE_NAME", "sysname", true},
              {"TABLE_TYPE", "varchar(10)", false}},
             {"TABLE_NAME"}},
            {"INFORMATION_SCHEMA.COLUMNS",
             {{"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "nvarchar(128)", false},
              {"TABLE_NAME", "sysname", true},
              {"COLUMN_NAME", "sysname", false},
              {"ORDINAL_POSITION", "int", false},
              {"COLUMN_DEFAULT", "nvarchar(4000)", false},
              {"IS_NULLABLE", "varchar(3)", false},
              {"DATA_TYPE", "nvarchar(128)", false},
              {"CHARACTER_MAXIMUM_LENGTH", "int", false},
              {"CHARACTER_OCTET_LENGTH", "int", false},
              {"NUMERIC_PRECISION", "tinyint", false},
              {"NUMERIC_PRECISION_RADIX", "smallint", false},
              {"NUMERIC_SCALE", "int", false},
              {"DATETIME_PRECISION", "smallint", false},
              {"CHARACTER_SET_CATALOG", "sysname", false},
              {"CHARACTER_SET_SCHEMA", "sysname", false},
              {"CHARACTER_SET_NAME", "sysname", false},
              {"COLLATION_CATALOG", "sysname", false},
              {"COLLATION_SCHEMA", "sysname", false},
              {"COLLATION_NAME", "sysname", false},
              {"DOMAIN_CATALOG", "sysname", false},
              {"DOMAIN_SCHEMA", "sysname", false},
              {"DOMAIN_NAME", "sysname", false}},
             {"TABLE_NAME"}},
            {"INFORMATION_SCHEMA.TABLE_CONSTRAINTS",
             {{"CONSTRAINT_CATALOG", "nvarchar(128)", false},
              {"CONSTRAINT_SCHEMA", "nvarchar(128)", false},
              {"CONSTRAINT_NAME", "sysname", true},
              {"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "nvarchar(128)", false},
              {"TABLE_NAME", "sysname", false},
              {"CONSTRAINT_TYPE", "varchar(11)", false},
              {"IS_DEFERRABLE", "varchar(2)", true},
              {"INITIALLY_DEFERRED", "varchar(2)", true}},
             {"TABLE_NAME"}},
            {"INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE",
             {{"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "nvarchar(128)", false},
              {"TABLE_NAME", "sysname", true},
              {"COLUMN_NAME", "nvarchar(128)", false},
              {"CONSTRAINT_CATALOG", "nvarchar(128)", false},
              {"CONSTRAINT_SCHEMA", "nvarchar(128)", false},
              {"CONSTRAINT_NAME", "sysname", true}},
             {"CONSTRAINT_NAME"}},
            {"INFORMATION_SCHEMA.ROUTINES",
             {{"SPECIFIC_CATALOG", "nvarchar(128)", false},
              {"SPECIFIC_SCHEMA", "nvarchar(128)", false},
              {"SPECIFIC_NAME", "sysname", true},
              {"ROUTINE_CATALOG", "nvarchar(128)", false},
              {"ROUTINE_SCHEMA", "nvarchar(128)", false},
              {"ROUTINE_NAME", "sysname", true},
              {"ROUTINE_TYPE", "nvarchar(20)", false},
              {"MODULE_CATALOG", "sysname", false},
              {"MODULE_SCHEMA", "sysname", false},
              {"MODULE_NAME", "sysname", false},
              {"UDT_CATALOG", "sysname", false},
              {"UDT_SCHEMA", "sysname", false},
              {"UDT_NAME", "sysname", false},
              {"DATA_TYPE", "sysname", false},
              {"CHARACTER_MAXIMUM_LENGTH", "int", false},
              {"CHARACTER_OCTET_LENGTH", "int", false},
              {"COLLATION_CATALOG", "sysname", false},
              {"COLLATION_SCHEMA", "sysname", false},
              {"COLLATION_NAME", "sysname", false},
              {"CHARACTER_SET_CATALOG", "sysname", false},
              {"CHARACTER_SET_SCHEMA", "sysname", false},
              {"CHARACTER_SET_NAME", "sysname", false},
              {"NUMERIC_PRECISION", "tinyint", false},
              {"NUMERIC_PRECISION_RADIX", "smallint", false},
              {"NUMERIC_SCALE", "int", false},
              {"DATETIME_PRECISION", "smallint", false},
              {"INTERVAL_TYPE", "nvarchar(30)", false},
              {"INTERVAL_PRECISION", "smallint", false},
              {"TYPE_UDT_CATALOG", "sysname", false},
              {"TYPE_UDT_SCHEMA", "sysname", false},
              {"TYPE_UDT_NAME", "sysname", false},
              {"SCOPE_CATALOG", "sysname", false},
              {"SCOPE_SCHEMA", "sysname", false},
              {"SCOPE_NAME", "sysname", false},
              {"MAXIMUM_CARDINALITY", "bigint", false},
              {"DTD_IDENTIFIER", "sysname", false},
              {"ROUTINE_BODY", "nvarchar(30)", false},
              {"ROUTINE_DEFINITION", "nvarchar(4000)", false},
              {"EXTERNAL_NAME", "sysname", false},
              {"EXTERNAL_LANGUAGE", "nvarchar(30)", false},
              {"PARAMETER_STYLE", "nvarchar(30)", false},
              {"IS_DETERMINISTIC", "nvarchar(10)", false},
              {"SQL_DATA_ACCESS", "nvarchar(30)", false},
              {"IS_NULL_CALL", "nvarchar(10)", false},
              {"SQL_PATH", "sysname", false},
              {"SCHEMA_LEVEL_ROUTINE", "nvarchar(10)", false},
              {"MAX_DYNAMIC_RESULT_SETS", "smallint", false},
              {"IS_USER_DEFINED_CAST", "nvarchar(10)", false},
              {"IS_IMPLICITLY_INVOCABLE", "nvarchar(10)", false},
              {"CREATED", "datetime", true},
              {"LAST_ALTERED", "datetime", true}},
             {"ROUTINE_NAME"}},
            {"INFORMATION_SCHEMA.VIEWS",
             {{"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "nvarchar(128)", false},
              {"TABLE_NAME", "sysname", true},
              {"VIEW_DEFINITION", "nvarchar(4000)", false},
              {"CHECK_OPTION", "varchar(7)", false},
              {"IS_UPDATABLE", "varchar(2)", false}},
             {"TABLE_NAME"}},
            {"schemas",
             {{"name", "sysname", true},
              {"schema_id", "int", true},
              {"principal_id", "int", false}},
             {"schema_id"}},
            {"all_objects",
             {{"name", "sysname", true},
              {"object_id", "int", true},
              {"principal_id", "int", false},
              {"schema_id", "int", true},
              {"parent_object_id", "int", true},
              {"type", "char(2)", true},
              {"type_desc", "nvarchar(60)", false},
              {"create_date", "datetime", true},
              {"modify_date", "datetime", true},
              {"is_ms_shipped", "bit", true},
              {"is_published", "bit", true},
              {"is_schema_published", "bit", true}},
             {"object_id", "schema_id, name"}},
            {"INFORMATION_SCHEMA.KEY_COLUMN_USAGE",
             {{"CONSTRAINT_CATALOG", "nvarchar(128)", false},
              {"CONSTRAINT_SCHEMA", "nvarchar(128)", false},
              {"CONSTRAINT_NAME", "sysname", true},
              {"TABLE_CATALOG", "nvarchar(128)", false},
              {"TABLE_SCHEMA", "nvarchar(128)", false},
              {"TABLE_NAME", "sysname", true},
              {"COLUMN_NAME", "nvarchar(128)", false},
              {"ORDINAL_POSITION", "int", true}},
             {"CONSTRAINT_NAME", "TABLE_NAME"}},
        };
        // The catalog view specs come after the fixed tables, so StoreTableNames lists them last.
        const std::vector<TableSpec>& views = CatalogViewSpecs();
        all.insert(all.end(), views.begin(), views.end());
        return all;
    }();
    return specs;
}

// Nine fixed columns, then fkey1..fkey16 and rkey1..rkey16, 41 in all. References fills rows of
// exactly this shape.
std::vector<ColumnSpec> ReferenceColumns() {
    // Static so that the c_str() pointers stored in each ColumnSpec below stay valid after this
    // function returns.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= 16; ++i) {
            n.push_back("fkey" + std::to_string(i));
        }
        for (int i = 1; i <= 16; ++i) {
            n.push_back("rkey" + std::to_string(i));
        }
        return n;
    }();
    std::vector<ColumnSpec> cols = {{"constid", "int", true},
                                    {"fkeyid", "int", true},
                                    {"rkeyid", "int", false},
                                    {"rkeyindid", "smallint", false},
                                    {"keycnt", "smallint", false},
                                    {"forkeys", "varbinary(32)", false},
                                    {"refkeys", "varbinary(32)", false},
                                    {"fkeydbid", "smallint", false},
                                    {"rkeydbid", "smallint", false}};
    for (const auto& n : names) {
        cols.push_back({n.c_str(), "smallint", false});
    }
    return cols;
}

// Decides which columns get COLLATE MSSQL: any type containing "char" (char, varchar, nchar,
// nvarchar) or sysname. varbinary, image and numeric types do not match.
bool IsTextType(std::string_view type) {
    return type.find("char") != std::string_view::npos || type == "sysname";
}

// Creates the store's schema and writes every row into it. As the RowSink, it also receives the
// rows that FillCatalogViews produces.
class Builder : public RowSink {
public:
    // Takes one UTC timestamp, formatted as YYYY-MM-DD HH:MM:SS.000. Every creation, reference and
    // modification date column is filled from it, so all objects share the same date.
    Builder(sqlite3* sqlite, const Database& db) : sqlite_(sqlite), db_(db) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.000", &tm);
        created_ = buf;
    }

    // Steps in order: tables, then all rows in one transaction, then views and indexes over the
    // loaded data. Building indexes last means the inserts don't have to maintain them. The first
    // failure returns false with error set, and the remaining steps are skipped.
    bool Run(std::string& error) {
        for (const auto& spec : Specs()) {
            if (spec.view) {
                continue;  // made once the tables it reads are there
            }
            // For sysreferences, the spec's empty column list is replaced by the 41 generated
            // columns.
            const auto columns =
                std::string(spec.name) == "sysreferences" ? ReferenceColumns() : spec.columns;
            std::string sql = "CREATE TABLE \"" + std::string(spec.name) + "\" (";
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // Names are double-quoted so that dotted names such as INFORMATION_SCHEMA.TABLES
                // stay a single table name. Example: the NOT NULL sysname column "name" becomes
                // "name" sysname COLLATE MSSQL NOT NULL.
                sql += (i ? ", \"" : "\"") + std::string(columns[i].name) + "\" " + columns[i].type;
                if (IsTextType(columns[i].type)) {
                    sql += " COLLATE MSSQL";
                }
                if (columns[i].notNull) {
                    sql += " NOT NULL";
                }
            }
            sql += ")";
            if (!Exec(sql, error)) {
                return false;
            }
            // Insert uses this count to build its placeholder list and to check row sizes. A table
            // not recorded here cannot be inserted into.
            columnCounts_[spec.name] = columns.size();
        }
        // The journal is turned off and the whole load becomes one transaction, so no insert
        // commits on its own.
        if (!Exec("PRAGMA journal_mode = OFF", error) || !Exec("BEGIN", error)) {
            return false;
        }
        // The fillers only record failures in error_, so all of them run before error_ is checked
        // below.
        Objects();
        Columns();
        Indexes();
        References();
        InformationSchema();
        FillCatalogViews(db_, created_, *this);
        // Any error recorded by Insert stops the build here, before COMMIT.
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        if (!Exec("COMMIT", error)) {
            return false;
        }
        // Second pass over the same specs: views and indexes are added only after COMMIT, when
        // every table holds its rows.
        for (const auto& spec : Specs()) {
            if (spec.view) {
                if (!Exec("CREATE VIEW \"" + std::string(spec.name) + "\" AS " + spec.view,
                          error)) {
                    return false;
                }
                continue;
            }
            int n = 0;
            // Indexes are numbered per table from 0. For example, sysobjects gets ix_sysobjects_0
            // on (id) and ix_sysobjects_1 on (name). An entry such as "id, colid" makes one
            // composite index.
            for (const char* cols : spec.indexes) {
                std::string sql = "CREATE INDEX \"ix_" + std::string(spec.name) + "_" +
                                  std::to_string(n++) + "\" ON \"" + spec.name + "\" (" + cols +
                                  ")";
                if (!Exec(sql, error)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    // Runs SQL with no result callback. On failure, the message that SQLite allocated is copied
    // into error together with the failing SQL, and then freed.
    bool Exec(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(sqlite_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = std::string(message ? message : "SQLite error") + " in: " + sql;
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // The first row for a table prepares INSERT INTO "table" VALUES (?,?,...) with one placeholder
    // per created column and caches it; later rows reuse it. Failures go to error_ instead of
    // stopping the caller. The table must be one that Run created, because its count is read from
    // columnCounts_.
    void Insert(const char* table, const Row& row) override {
        auto it = inserts_.find(std::string_view(table));
        if (it == inserts_.end()) {
            const std::size_t count = columnCounts_.find(std::string_view(table))->second;
            std::string sql = "INSERT INTO \"" + std::string(table) + "\" VALUES (";
            for (std::size_t i = 0; i < count; ++i) {
                sql += i ? ",?" : "?";
            }
            sql += ")";
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(sqlite_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
                error_ = sqlite3_errmsg(sqlite_);
                return;
            }
            it = inserts_.emplace(table, Insertion{StatementHandle(raw), count}).first;
        }
        sqlite3_stmt* s = it->second.stmt.get();
        // A row with too many or too few values is refused, and error_ names the table.
        if (row.size() != it->second.columns) {
            error_ = "internal: row of " + std::to_string(row.size()) + " values for " + table;
            return;
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            // Integers bind as int64, borrowed and owned text bind as text, and any other
            // alternative binds as NULL. Text uses SQLITE_STATIC, so SQLite reads the cell's own
            // buffer without copying it; the row stays alive until the step below has run.
            if (const auto* v = std::get_if<std::int64_t>(&row[i])) {
                sqlite3_bind_int64(s, at, *v);
            } else if (const auto* t = std::get_if<std::string_view>(&row[i])) {
                sqlite3_bind_text(s, at, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
            } else if (const auto* o = std::get_if<std::string>(&row[i])) {
                sqlite3_bind_text(s, at, o->data(), static_cast<int>(o->size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_null(s, at);
            }
        }
        // A step failure is recorded only when error_ is still empty, so an earlier message is
        // kept.
        if (sqlite3_step(s) != SQLITE_DONE && error_.empty()) {
            error_ = sqlite3_errmsg(sqlite_);
        }
        // Reset readies the cached statement for the next row. Old bindings remain, but the size
        // check forces every placeholder to be rebound.
        sqlite3_reset(s);
    }

    // Pointers into db_.objects, sorted so rows are inserted in id order. They stay valid only
    // while db_ is unchanged.
    std::vector<const ObjectDef*> ObjectsById() const {
        std::vector<const ObjectDef*> sorted;
        for (const auto& o : db_.objects) {
            sorted.push_back(&o);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const ObjectDef* a, const ObjectDef* b) { return a->id < b->id; });
        return sorted;
    }

    // Columns, Indexes, InformationSchema and Views all walk the tables in this id order.
    std::vector<const TableDef*> TablesById() const {
        std::vector<const TableDef*> sorted;
        for (const auto& t : db_.tables) {
            sorted.push_back(&t);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const TableDef* a, const TableDef* b) { return a->id < b->id; });
        return sorted;
    }

    // User type ids start at 257 and index db_.types from 0, so userTypeId 258 reads types[1].
    // Callers only pass types whose userTypeId is non-zero.
    std::string DomainSchema(const DataType& type) const {
        return db_.SchemaName(db_.types[static_cast<std::size_t>(type.userTypeId - 257)].schemaId);
    }

    void Objects() {
        for (const ObjectDef* o : ObjectsById()) {
            // Padded to two characters for the char(2) columns; for example, U becomes "U ".
            std::string xtype = o->xtype;
            if (xtype.size() < 2) {
                xtype += ' ';
            }
            std::string type = (o->xtype == "PK" || o->xtype == "UQ") ? "K " : xtype;
            // sysstat by kind: user table 3, view 2, procedure 4, primary key, unique and check
            // constraints 9, foreign key 11, default 6, anything else 0.
            int sysstat = 0;
            if (o->xtype == "U") {
                sysstat = 3;
            } else if (o->xtype == "V") {
                sysstat = 2;
            } else if (o->xtype == "P") {
                sysstat = 4;
            } else if (o->xtype == "PK" || o->xtype == "UQ" || o->xtype == "C") {
                sysstat = 9;
            } else if (o->xtype == "F") {
                sysstat = 11;
            } else if (o->xtype == "D") {
                sysstat = 6;
            }
            // Values follow the spec's column order. uid takes the schema id, crdate and refdate
            // take the shared timestamp, and userstat is 1 only for user tables. All other numeric
            // columns are 0.
            Insert("sysobjects",
                   {S(o->name), I(o->id), S(xtype),    I(o->schemaId), I(0),
                    I(0),       I(0),     I(0),        I(o->parentId), S(created_),
                    I(0),       I(0),     I(0),        S(type),        I(o->xtype == "U" ? 1 : 0),
                    I(sysstat), I(0),     S(created_), I(0),           I(0),
                    I(0),       I(0),     I(0),        I(0),           I(0)});
            // sys.all_objects spells PK and UQ out, where sysobjects folds them into K.
            Insert("all_objects", {S(o->name), I(o->id), kNull, I(o->schemaId), I(o->parentId),
                                   Owned(std::move(xtype)), S(TypeDescription(o->xtype)),
                                   S(created_), S(created_), I(0), I(0), I(0)});
        }
        // The system views this server serves are the shipped objects of sys.all_objects.
        for (const SystemView& v : SystemViews()) {
            const SchemaDef* schema = db_.FindSchema(v.schema);
            // A system view whose schema is not found in db_ falls back to schema id 4. These rows
            // have parent 0 and type "V ".
            Insert("all_objects", {S(v.name), I(v.id), kNull, I(schema ? schema->id : 4), I(0),
                                   S("V "), S("VIEW"), S(created_), S(created_), I(1), I(0), I(0)});
        }
    }

    // Writes one syscolumns row for a table column, or for a procedure parameter when parameter is
    // true. colid is the 1-based position and also fills colorder. For a parameter, the computed
    // flag marks an output parameter (status 0x40 and isoutparam). For a column, it sets
    // iscomputed.
    void ColumnRow(int objectId, const ColumnDef& c, int colid, bool parameter) {
        const TypeFacts f = Facts(c.type);
        // xusertype is the user type id when there is one, 256 for sysname, and otherwise the
        // system type id from Facts.
        const int xusertype = c.type.userTypeId != 0 ? c.type.userTypeId
                              : c.type.sysname       ? 256
                                                     : f.systemTypeId;
        // Status bits are 0x08 for a nullable column (never for parameters), 0x80 for identity and
        // 0x40 for an output parameter. A nullable plain column gives 8, and a NOT NULL identity
        // column gives 128.
        int status = 0;
        if (c.nullable && !parameter) {
            status |= 0x08;
        }
        if (c.identity) {
            status |= 0x80;
        }
        if (parameter && c.computed) {
            status |= 0x40;
        }
        // Character types report their declared length as prec and NULL as scale; a character type
        // of length 50 gives prec 50. Other types report the precision and scale from Facts.
        const Cell prec = f.character ? I(c.type.length) : I(f.xprec);
        const Cell scale = f.character ? kNull : I(f.xscale);
        // collationid and collation are set only for character types. The other columns hold fixed
        // 0 or NULL values in spec order.
        Insert("syscolumns", {S(c.name),
                              I(objectId),
                              I(f.systemTypeId),
                              I(0),
                              I(xusertype),
                              I(f.bytes),
                              I(f.xprec),
                              I(f.xscale),
                              I(colid),
                              I(0),
                              I(0),
                              I(0),
                              I(c.identity ? 1 : 0),
                              I(c.defaultId),
                              I(0),
                              I(0),
                              I(colid),
                              kNull,
                              I(0),
                              I(f.character ? kCollationId : 0),
                              I(0),
                              I(status),
                              I(f.systemTypeId),
                              I(xusertype),
                              kNull,
                              prec,
                              scale,
                              I(!parameter && c.computed ? 1 : 0),
                              I(parameter && c.computed ? 1 : 0),
                              I(c.nullable ? 1 : 0),
                              f.character ? S(CollationOf(c)) : kNull,
                              kNull});
    }

    // Table columns are written in table id order, each table numbered from 1.
    void Columns() {
        for (const TableDef* t : TablesById()) {
            for (std::size_t i = 0; i < t->columns.size(); ++i) {
                ColumnRow(t->id, t->columns[i], static_cast<int>(i) + 1, false);
            }
        }
        // Procedure parameters follow in db_.procedures order, unsorted, each procedure numbered
        // from 1.
        for (const auto& p : db_.procedures) {
            for (std::size_t i = 0; i < p.parameters.size(); ++i) {
                ColumnRow(p.id, p.parameters[i], static_cast<int>(i) + 1, true);
            }
        }
    }

    // Writes one sysindexes row per index, plus sysindexkeys rows for its key and included
    // columns.
    void Indexes() {
        for (const TableDef* t : TablesById()) {
            // minlen starts at 4 and adds the byte size of every fixed-width, non-character column
            // except varbinary. If Facts gives int 4 bytes and bigint 8, a table of int, bigint
            // and varchar gets 16.
            int minlen = 4;
            for (const auto& c : t->columns) {
                const TypeFacts f = Facts(c.type);
                if (!f.character && f.bytes > 0 && c.type.name != "varbinary") {
                    minlen += f.bytes;
                }
            }
            for (const auto& ix : t->indexes) {
                // Flags add up: a unique, clustered primary key gives 2 + 16 + 2048 = 2066, and a
                // statistics entry adds 64.
                int status = 0;
                if (ix.unique) {
                    status |= 2;
                }
                if (ix.clustered) {
                    status |= 16;
                }
                if (ix.primaryKey) {
                    status |= 2048;
                }
                if (ix.uniqueConstraint) {
                    status |= 4096;
                }
                if (ix.hypothetical) {
                    status |= 32;
                }
                if (ix.statistics) {
                    status |= 64;
                }
                // indid 0 is the heap, which gets minlen 0 and a NULL name.
                const bool heap = ix.indid == 0;
                // Apart from id, status, indid, minlen, keycnt and name, the row holds constants:
                // groupid 1, maxlen 8000, and 0 or NULL elsewhere.
                Insert("sysindexes", {I(t->id),
                                      I(status),
                                      kNull,
                                      I(ix.indid),
                                      kNull,
                                      I(heap ? 0 : minlen),
                                      I(static_cast<int>(ix.keys.size())),
                                      I(1),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      I(0),
                                      kNull,
                                      I(0),
                                      I(0),
                                      I(0),
                                      kNull,
                                      heap ? kNull : S(ix.name),
                                      kNull,
                                      I(8000),
                                      I(0)});
                if (ix.statistics) {
                    continue;  // statistics have no index keys
                }
                // Key columns get keyno 1, 2, ... in key order.
                for (std::size_t k = 0; k < ix.keys.size(); ++k) {
                    Insert("sysindexkeys", {I(t->id), I(ix.indid), I(ix.keys[k].colid),
                                            I(static_cast<int>(k) + 1)});
                }
                // Included columns get keyno 0, which tells them apart from key columns.
                for (const int colid : ix.included) {
                    Insert("sysindexkeys", {I(t->id), I(ix.indid), I(colid), I(0)});
                }
            }
        }
    }

    // Writes one sysreferences row per foreign key, in constraint id order. Each row has nine
    // fixed values, then 16 referencing and 16 referenced column ids, matching ReferenceColumns.
    void References() {
        std::vector<const ConstraintDef*> fks;
        for (const auto& c : db_.constraints) {
            if (c.kind == ConstraintKind::ForeignKey) {
                fks.push_back(&c);
            }
        }
        std::sort(fks.begin(), fks.end(),
                  [](const ConstraintDef* a, const ConstraintDef* b) { return a->id < b->id; });
        for (const ConstraintDef* c : fks) {
            Row row = {I(c->id),
                       I(c->tableId),
                       I(c->refTableId),
                       I(c->refIndid),
                       I(static_cast<int>(c->columns.size())),
                       kNull,
                       kNull,
                       I(0),
                       I(0)};
            // Unused slots are 0: a three-column key fills fkey1..fkey3 and leaves fkey4..fkey16
            // at 0. Column ids past the sixteenth are not written.
            for (std::size_t i = 0; i < 16; ++i) {
                row.push_back(I(i < c->columns.size() ? c->columns[i] : 0));
            }
            for (std::size_t i = 0; i < 16; ++i) {
                row.push_back(I(i < c->refColumns.size() ? c->refColumns[i] : 0));
            }
            Insert("sysreferences", row);
        }
    }

    // Every row uses the database name as its catalog. TABLES and COLUMNS come from the tables,
    // and three constraint views come from the constraints. ROUTINES, VIEWS and sys.schemas follow
    // through the helpers called at the end.
    void InformationSchema() {
        const Cell catalog = S(db_.name);
        for (const TableDef* t : TablesById()) {
            // Owned keeps the schema name inside the cell, so the text bound with SQLITE_STATIC
            // lives through each Insert below.
            const Cell schema = Owned(db_.SchemaName(t->schemaId));
            // Views are also held in db_.tables and are listed here with TABLE_TYPE VIEW.
            Insert("INFORMATION_SCHEMA.TABLES",
                   {catalog, schema, S(t->name), S(t->view ? "VIEW" : "BASE TABLE")});
            for (std::size_t i = 0; i < t->columns.size(); ++i) {
                const ColumnDef& c = t->columns[i];
                const TypeFacts f = Facts(c.type);
                // COLUMN_DEFAULT is NULL when the column has no default text. The three DOMAIN_*
                // columns are filled only for user-defined types, from DomainSchema and
                // TypeNameOf.
                Insert(
                    "INFORMATION_SCHEMA.COLUMNS",
                    {catalog,
                     schema,
                     S(t->name),
                     S(c.name),
                     I(static_cast<int>(i) + 1),
                     c.defaultText.empty() ? kNull : S(DefaultDefinition(c.defaultText)),
                     S(c.nullable ? "YES" : "NO"),
                     S(c.type.name),
                     OptI(f.charMax),
                     OptI(f.octets),
                     OptI(f.numericPrecision),
                     OptI(f.numericRadix),
                     OptI(f.numericScale),
                     OptI(f.datetimePrecision),
                     kNull,
                     kNull,
                     f.character ? S(f.unicode ? "UNICODE" : "iso_1") : kNull,
                     kNull,
                     kNull,
                     f.character ? S(CollationOf(c)) : kNull,
                     c.type.userTypeId != 0 ? catalog : kNull,
                     c.type.userTypeId != 0 ? Owned(DomainSchema(c.type)) : kNull,
                     c.type.userTypeId != 0 ? Owned(*TypeNameOf(db_, c.type.userTypeId)) : kNull});
            }
        }
        // Default constraints are left out of all three constraint views.
        std::vector<const ConstraintDef*> constraints;
        for (const auto& c : db_.constraints) {
            if (c.kind != ConstraintKind::Default) {
                constraints.push_back(&c);
            }
        }
        std::sort(constraints.begin(), constraints.end(),
                  [](const ConstraintDef* a, const ConstraintDef* b) { return a->id < b->id; });
        for (const ConstraintDef* c : constraints) {
            // The table is used directly, so every constraint's tableId must name a table in db_.
            const TableDef* t = db_.TableById(c->tableId);
            const Cell schema = Owned(db_.SchemaName(t->schemaId));
            // Any other kind is reported as CHECK; after the filter above, that can only be a
            // check constraint.
            const char* type = c->kind == ConstraintKind::PrimaryKey   ? "PRIMARY KEY"
                               : c->kind == ConstraintKind::Unique     ? "UNIQUE"
                               : c->kind == ConstraintKind::ForeignKey ? "FOREIGN KEY"
                                                                       : "CHECK";
            Insert("INFORMATION_SCHEMA.TABLE_CONSTRAINTS",
                   {catalog, schema, S(c->name), catalog, schema, S(t->name), S(type), S("NO"),
                    S("NO")});
            // Column ids are 1-based, so colid 1 names t->columns[0].
            for (const int colid : c->columns) {
                Insert("INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE",
                       {catalog, schema, S(t->name), S(t->columns[colid - 1].name), catalog, schema,
                        S(c->name)});
            }
            // Key constraints only, in key order; a foreign key lists its referencing columns.
            if (c->kind != ConstraintKind::Check) {
                for (std::size_t k = 0; k < c->columns.size(); ++k) {
                    Insert("INFORMATION_SCHEMA.KEY_COLUMN_USAGE",
                           {catalog, schema, S(c->name), catalog, schema, S(t->name),
                            S(t->columns[c->columns[k] - 1].name), I(static_cast<int>(k) + 1)});
                }
            }
        }
        Routines();
        Views();
        Schemas();
    }

    // Writes one ROUTINES row per procedure or function, in id order. The row is built piece by
    // piece and must reach all 51 spec columns, or Insert refuses it.
    void Routines() {
        const Cell catalog = S(db_.name);
        std::vector<const ProcedureDef*> modules;
        for (const auto& p : db_.procedures) {
            if (p.xtype != "TR") {  // triggers are no routines
                modules.push_back(&p);
            }
        }
        std::sort(modules.begin(), modules.end(),
                  [](const ProcedureDef* a, const ProcedureDef* b) { return a->id < b->id; });
        for (const ProcedureDef* p : modules) {
            // Anything other than P, such as a scalar or table function, is reported as a
            // FUNCTION.
            const bool procedure = p->xtype == "P";
            const Cell schema = Owned(db_.SchemaName(p->schemaId));
            Row row = {catalog,
                       schema,
                       S(p->name),
                       catalog,
                       schema,
                       S(p->name),
                       S(procedure ? "PROCEDURE" : "FUNCTION")};
            // These six NULLs bring the row to 13 values, ending at UDT_NAME.
            for (int i = 0; i < 6; ++i) {
                row.push_back(kNull);  // MODULE_* and UDT_*
            }
            // DATA_TYPE .. DATETIME_PRECISION: the scalar function's type; TABLE for table
            // functions, nothing for procedures.
            if (p->returns) {
                // Both branches add 13 values: the type name, the two lengths, collation and
                // character set names for character types, and the numeric and datetime facts.
                const TypeFacts f = Facts(*p->returns);
                row.insert(row.end(), {S(p->returns->name), OptI(f.charMax), OptI(f.octets), kNull,
                                       kNull, f.character ? S(kCollation) : kNull, kNull, kNull,
                                       f.character ? S(f.unicode ? "UNICODE" : "iso_1") : kNull,
                                       OptI(f.numericPrecision), OptI(f.numericRadix),
                                       OptI(f.numericScale), OptI(f.datetimePrecision)});
            } else {
                // A function with no return type is treated as a table function and gets DATA_TYPE
                // TABLE; a procedure gets NULL.
                row.push_back(procedure ? kNull : S("TABLE"));
                for (int i = 0; i < 12; ++i) {
                    row.push_back(kNull);
                }
            }
            for (int i = 0; i < 10; ++i) {
                row.push_back(kNull);  // INTERVAL_* .. DTD_IDENTIFIER
            }
            row.push_back(S("SQL"));
            // At most the first 4000 characters of the module text, to fit the nvarchar(4000)
            // column.
            row.push_back(Owned(CutToCharacters(p->text, 4000)));
            row.push_back(kNull);  // EXTERNAL_NAME
            row.push_back(kNull);  // EXTERNAL_LANGUAGE
            row.push_back(kNull);  // PARAMETER_STYLE
            row.push_back(S("NO"));
            // SQL_DATA_ACCESS is MODIFIES for procedures and READS for functions.
            row.push_back(S(procedure ? "MODIFIES" : "READS"));
            row.push_back(procedure ? kNull : S("NO"));  // IS_NULL_CALL
            row.push_back(kNull);                        // SQL_PATH
            row.push_back(S("YES"));
            // MAX_DYNAMIC_RESULT_SETS is -1 for procedures and 0 for functions.
            row.push_back(I(procedure ? -1 : 0));
            row.push_back(S("NO"));
            row.push_back(S("NO"));
            // CREATED and LAST_ALTERED both take the shared build timestamp.
            row.push_back(S(created_));
            row.push_back(S(created_));
            Insert("INFORMATION_SCHEMA.ROUTINES", row);
        }
    }

    // Writes one row per view in id order. The definition is cut to 4000 characters, and
    // CHECK_OPTION is CASCADE only when the view has a check option.
    void Views() {
        const Cell catalog = S(db_.name);
        for (const TableDef* t : TablesById()) {
            if (t->view) {
                Insert("INFORMATION_SCHEMA.VIEWS",
                       {catalog, Owned(db_.SchemaName(t->schemaId)), S(t->name),
                        Owned(CutToCharacters(t->text, 4000)),
                        S(t->checkOption ? "CASCADE" : "NONE"), S("NO")});
            }
        }
    }

    // sys.schemas: the database's schemas, then the fixed database roles' own schemas.
    void Schemas() {
        // principal_id is the schema's own id for ids up to 4 and 1 for any higher id, so schema 5
        // gets 1.
        for (const SchemaDef& s : db_.schemas) {
            Insert("schemas", {S(s.name), I(s.id), I(s.id <= 4 ? s.id : 1)});
        }
        // Each role schema uses its fixed id as its own principal; db_owner, for example, gets
        // 16384 for both.
        static const std::pair<const char*, int> kRoles[] = {
            {"db_owner", 16384},      {"db_accessadmin", 16385},    {"db_securityadmin", 16386},
            {"db_ddladmin", 16387},   {"db_backupoperator", 16389}, {"db_datareader", 16390},
            {"db_datawriter", 16391}, {"db_denydatareader", 16392}, {"db_denydatawriter", 16393}};
        for (const auto& [name, id] : kRoles) {
            Insert("schemas", {S(name), I(id), I(id)});
        }
    }

    // Not owned; BuildStore's SqliteHandle closes it after the Builder is gone.
    sqlite3* sqlite_;
    // Read only. It must outlive the Builder, because rows borrow text from it through S cells.
    const Database& db_;
    std::string created_;
    // Holds failures from Insert, which returns nothing through the RowSink interface. Empty means
    // no failure so far.
    std::string error_;
    // A cached INSERT statement and the column count it was prepared for.
    struct Insertion {
        StatementHandle stmt;
        std::size_t columns;
    };
    // std::less<> lets Insert look a table up with a string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> columnCounts_;
    // Prepared statements keyed by table name, created on first use by Insert.
    std::map<std::string, Insertion, std::less<>> inserts_;
};

}  // namespace

// Names of every spec, tables and catalog views alike, in Specs order, computed once.
const std::vector<std::string>& StoreTableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& s : Specs()) {
            n.emplace_back(s.name);
        }
        return n;
    }();
    return names;
}

// Returns the serialized SQLite image of the whole catalog. Returns nullopt with error set when
// opening, registering the collation, building or serializing fails.
std::optional<std::vector<unsigned char>> BuildStore(const Database& db, std::string& error) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open an in-memory SQLite database";
        // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed here;
        // closing a null handle does nothing.
        sqlite3_close_v2(raw);
        return std::nullopt;
    }
    SqliteHandle sqlite(raw);
    // The collation must exist before Run's CREATE TABLE statements use COLLATE MSSQL.
    if (!RegisterCollation(sqlite.get())) {
        error = "cannot register the collation";
        return std::nullopt;
    }
    // Declared after sqlite, so the Builder and its cached statements are destroyed before the
    // database handle.
    Builder builder(sqlite.get(), db);
    if (!builder.Run(error)) {
        return std::nullopt;
    }
    sqlite3_int64 size = 0;
    // Flags 0 makes SQLite return a newly allocated copy of the main database. The copy goes into
    // the vector and is then released with sqlite3_free.
    unsigned char* data = sqlite3_serialize(sqlite.get(), "main", &size, 0);
    if (!data) {
        error = "cannot serialize the catalog";
        return std::nullopt;
    }
    std::vector<unsigned char> image(data, data + size);
    sqlite3_free(data);
    return image;
}

}  // namespace catalog_server
