#pragma once

// The objects of one database as SQL Server would hold them after running the DDL scripts:
// schemas, tables, views, procedures, constraints and indexes, with SQL Server's ids and
// generated names. Built by the script reader, then read-only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace catalog_server {

struct DataType {
    std::string name;   // lower-case system type: "int", "nvarchar", ...
    int length = 0;     // declared length for character and binary types; -1 = max
    int precision = 0;  // decimal/numeric precision, or fractional-second scale of time types
    int scale = 0;
    bool sysname = false;  // declared as sysname (nvarchar(128), user type 256)
    bool explicitLength = false;
    int userTypeId = 0;  // an alias type's id (257 on), 0 for a system type
};

// A type of CREATE TYPE or sp_addtype: an alias of a system type, or a table type.
struct UserType {
    int id = 0;  // user_type_id, 257 on
    int schemaId = 1;
    std::string name;
    DataType base;         // alias types
    bool nullable = true;  // the alias's default nullability
    bool table = false;    // CREATE TYPE ... AS TABLE
};

struct ColumnDef {
    std::string name;
    DataType type;
    bool nullable = true;
    bool identity = false;
    bool computed = false;
    std::string collation;  // COLLATE on the column; empty for the database's
    int defaultId = 0;      // DEFAULT constraint object id
    std::string defaultText;
    bool hidden = false;      // HIDDEN: left out of SELECT *
    int generatedAlways = 0;  // sys.columns.generated_always_type: 1/2 row start/end, 5-8 ledger
};

struct IndexKey {
    int colid = 0;
    bool descending = false;
};

struct IndexDef {
    std::string name;
    int indid = 0;
    bool clustered = false;
    bool unique = false;
    bool primaryKey = false;
    bool uniqueConstraint = false;
    std::vector<IndexKey> keys;
    std::vector<int> included;  // colids listed with keyno 0
    bool columnstore = false;   // its columns are all listed with keyno 0
    bool statistics = false;    // CREATE STATISTICS: a row of sysindexes, no keys in sysindexkeys
    bool hypothetical = false;  // WITH STATISTICS_ONLY, as the tuning advisor leaves them
    bool disabled = false;      // ALTER INDEX ... DISABLE
    bool hash = false;          // a memory-optimized table's HASH index
};

enum class ConstraintKind { PrimaryKey, Unique, ForeignKey, Check, Default };

struct ConstraintDef {
    ConstraintKind kind = ConstraintKind::Check;
    int id = 0;
    int tableId = 0;
    std::string name;
    std::vector<int> columns;     // key / referencing / referenced-by-check / defaulted colids
    int refTableId = 0;           // FOREIGN KEY: the referenced table
    std::vector<int> refColumns;  // FOREIGN KEY: referenced colids, paired with columns
    int refIndid = 0;             // FOREIGN KEY: the unique index it binds to
    bool columnLevel = false;
    bool systemNamed = false;  // named by the server, not by the script
    // FOREIGN KEY: ON DELETE and ON UPDATE as sys.foreign_keys numbers them (0 no action,
    // 1 cascade, 2 set null, 3 set default).
    int deleteAction = 0;
    int updateAction = 0;
};

// CREATE SEQUENCE: its type and bounds, values as decimal texts.
struct SequenceDef {
    DataType type{"bigint"};
    std::string start;
    std::string increment = "1";
    std::string minimum;
    std::string maximum;
    bool cycling = false;
    bool cached = true;
    std::optional<int> cacheSize;
};

// Procedure: every module; Other: sequences (with their SequenceDef) and synonyms (a sysobjects
// row only).
enum class ObjectKind { Table, View, Procedure, Constraint, Other };

// One row of sysobjects.
struct ObjectDef {
    int id = 0;
    int schemaId = 1;
    std::string name;
    std::string xtype;  // "U", "V", "P", "FN", "IF", "TF", "TR", "PK", "UQ", "F", "C", "D"
    int parentId = 0;
    ObjectKind kind = ObjectKind::Table;
    std::size_t index = 0;  // into tables, procedures or constraints
};

struct TableDef {
    int id = 0;
    int schemaId = 1;
    std::string name;
    bool view = false;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;  // includes the heap (indid 0, empty name) when not clustered
    std::string text;               // view definition as written
    bool checkOption = false;       // a view WITH CHECK OPTION
    bool memoryOptimized = false;
    bool schemaOnly = false;  // a memory-optimized table of DURABILITY = SCHEMA_ONLY
    // System versioning: the period's columns (colids, 0 when none), sys.tables.temporal_type
    // (2 the current table, 1 its history) and the other table of the pair.
    int periodStart = 0;
    int periodEnd = 0;
    int temporalType = 0;
    int historyTableId = 0;
    // Ledger: sys.tables.ledger_type (1 history, 2 updatable, 3 append-only) and its view; a
    // ledger view is marked on the view itself.
    int ledgerType = 0;
    int ledgerViewId = 0;
    bool ledgerView = false;
};

// A module other than a view: a procedure, a function or a trigger.
struct ProcedureDef {
    int id = 0;
    int schemaId = 1;
    std::string name;
    std::string xtype = "P";          // P, FN (scalar), IF (inline), TF (multi-statement), TR
    std::optional<DataType> returns;  // FN: the scalar type
    int parentId = 0;                 // TR: its table
    std::string text;                 // the batch as written, comments and blanks included
    std::vector<ColumnDef> parameters;
};

struct SchemaDef {
    int id = 0;
    std::string name;
};

// A system view served by the engine (INFORMATION_SCHEMA.TABLES, sys.sysobjects, ...).
struct SystemView {
    int id = 0;
    std::string schema;
    std::string name;
    std::string storeTable;  // the SQLite table holding its rows

    // sys.sysobjects and its kind answer under sys, dbo or no schema; catalog views like
    // sys.schemas only under sys.
    bool Compatibility() const { return schema == "sys" && name.starts_with("sys"); }
};

struct Database {
    std::string name;
    std::vector<SchemaDef> schemas;
    std::vector<TableDef> tables;          // tables and views
    std::vector<ProcedureDef> procedures;  // procedures, functions and triggers
    std::vector<UserType> types;
    std::vector<ConstraintDef> constraints;
    std::vector<SequenceDef> sequences;  // ObjectDef::index of an "SO" object points here
    std::vector<ObjectDef> objects;      // sysobjects, in creation order

    // Lookups, filled by Index().
    std::unordered_map<std::string, int> objectIdByName;  // FoldName(schema) '\x1f' FoldName(name)
    std::unordered_map<int, std::size_t> objectById;      // into objects
    std::unordered_map<int, std::size_t> tableById;       // into tables

    void Index();
    const SchemaDef* FindSchema(std::string_view name) const;
    const SchemaDef* SchemaById(int id) const;
    const ObjectDef* ObjectById(int id) const;
    const TableDef* TableById(int id) const;
    std::optional<int> ObjectIdOf(int schemaId, std::string_view name) const;
    std::string SchemaName(int id) const;
};

// TYPE_NAME: a system type's name by its id, or a user type's of db; nullopt for no type.
std::optional<std::string> TypeNameOf(const Database& db, int typeId);

// The system views every database serves, with their fixed (negative) object ids.
const std::vector<SystemView>& SystemViews();

// OBJECT_ID: resolves '[db.][schema.]name' (parts bracketed or quoted, blanks around dots)
// in database db; nullopt when the name is malformed or names nothing.
std::optional<int> ResolveObjectId(const Database& db, std::string_view qualifiedName,
                                   std::string_view typeFilter = {});

// Splits a multi-part name as OBJECT_ID reads it; nullopt when malformed.
std::optional<std::vector<std::string>> SplitMultipartName(std::string_view text);

// Ids as SQL Server hands them out: each new object gets the previous id + 16,000,057, modulo 2^31.
class ObjectIdSequence {
public:
    int Next();
    int Last() const { return last_; }

private:
    std::int64_t last_ = 229575856;  // so that the first user object gets 245575913
};

}  // namespace catalog_server
