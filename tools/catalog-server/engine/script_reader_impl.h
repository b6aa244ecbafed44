#pragma once

// The script reader's state and its statement readers, shared by the files that read one
// family of statements each: script_reader.cpp (batches, tokens, dispatch),
// script_reader_tables.cpp (CREATE and ALTER TABLE), script_reader_keys.cpp (constraints),
// script_reader_indexes.cpp (indexes and statistics), script_reader_modules.cpp (schemas,
// types, sequences, views, procedures, functions, triggers), script_reader_versioning.cpp
// (system-versioned and ledger tables) and project.cpp (database projects).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer.h"
#include "model.h"
#include "query_shape.h"
#include "script_reader.h"
#include "sqlcmd.h"

namespace catalog_server {

// Thrown only inside the reader and caught at the batch boundary: a script that cannot be read.
struct ParseFailure {
    int line;
    std::string reason;
};

// A word that starts a statement, where a statement without a closing word of its own ends.
bool IsStatementStart(const Token& t);

class ScriptReader::Impl {
public:
    explicit Impl(std::string databaseName);

    bool ReadText(const std::string& file, std::string_view original);

    std::optional<LoadError> error;
    std::vector<ScriptWarning> warnings;
    Database db_;
    // A database project's files: one file is one unit, in which a GO line inside a block
    // comment is comment; a foreign key may name a table of a file read later.
    bool projectMode = false;
    // Makes the foreign keys that waited for their tables; false with error set when a table is
    // still missing.
    bool AddDeferredForeignKeys();

private:
    // A column, constraint or index waiting for the whole column list of its table.
    struct PendingConstraint {
        ConstraintKind kind = ConstraintKind::Check;
        std::string name;
        int line = 0;
        std::vector<std::pair<std::string, bool>> columns;  // name, descending
        std::optional<bool> clustered;
        bool columnLevel = false;
        // FOREIGN KEY
        int refSchema = 1;
        std::string refTable;
        std::vector<std::string> refColumns;
        // CHECK: names mentioned in the expression
        std::vector<std::string> words;
        std::string defaultText;
        std::string columnsOfCheck;  // a column CHECK: the column its generated name shows
        bool hash = false;           // PRIMARY KEY NONCLUSTERED HASH
        int deleteAction = 0;        // FOREIGN KEY: ON DELETE, ON UPDATE
        int updateAction = 0;
    };

    static bool IsGoLine(std::string_view line);
    // Carries the block comments and quotes a line leaves open to the next.
    static void ScanLine(std::string_view line, int& depth, char& quote);

    bool ReadBatch(std::string_view batch, int firstLine);

    // ---- token helpers ----
    const Token& Peek(std::size_t ahead = 0) const;
    bool AtEnd() const { return p_ >= tokens_.size(); }
    // Where a statement that runs to no closing word of its own ends: the batch's end, a
    // semicolon, the next statement, or the END or ELSE of the IF NOT EXISTS block it is in.
    bool AtStatementEnd() const;
    int Line() const;
    [[noreturn]] void Fail(const std::string& reason) const { throw ParseFailure{Line(), reason}; }
    std::string Near() const;
    bool Accept(std::string_view word);
    bool AcceptOp(std::string_view op);
    void Expect(std::string_view word);
    void ExpectOp(std::string_view op);
    std::string Name();
    // [db.][schema.]name -> schema id and name
    std::pair<int, std::string> ObjectName();
    // Skips a balanced ( ... ) group starting at the current '('.
    void SkipParens();
    void SkipStatement();
    void Warn(int line, const std::string& message);
    void SkipWithWarning(const std::string& what);
    void SkipRestOfBatch(const std::string& what);

    // ---- statements ----
    void Statement();

    // IF NOT EXISTS (...) guards what a script creates when it is missing; in a database that
    // is being built from scripts it is, so the guarded statements are read.
    void GuardedByNotExists();

    // EXEC (N'...'), EXEC sp_executesql N'...' or EXEC sys.sp_executesql @statement = N'...':
    // the index of the string with the statements, or nullopt for any other EXEC.
    std::optional<std::size_t> DynamicSql() const;

    // Reads the string's statements as a batch of their own, as SQL Server runs them.
    void RunDynamicSql(std::size_t stringAt);

    void Create();

    void CreateSchema();

    // CREATE TYPE name FROM base [NULL | NOT NULL] and CREATE TYPE name AS TABLE (...).
    void CreateType();

    void AddUserType(UserType type);

    // EXEC sp_addtype name, 'system type', ['NULL' | 'NOT NULL'], as older scripts make aliases.
    void AddType();

    void CheckNewObjectName(int schemaId, const std::string& name);

    ObjectDef& AddObject(int schemaId, const std::string& name, std::string xtype, int parent,
                         ObjectKind kind, std::size_t index, int id = 0);

    const UserType* FindUserType(std::string_view name) const;

    DataType ParseDataType();

    // Text of a DEFAULT expression: a parenthesised group or one value (with a call's arguments).
    std::string DefaultExpression();

    std::string SourceText(std::size_t from, std::size_t to) const;

    std::vector<std::pair<std::string, bool>> KeyColumnList(bool allowOrder);

    std::optional<bool> Clustering();
    // [NONCLUSTERED] HASH, a memory-optimized table's index, follows.
    bool HashIndexNext() const;

    // WITH (...), ON filegroup, NOT FOR REPLICATION and similar tails that change nothing here.
    void SkipConstraintOptions();

    // PRIMARY KEY | UNIQUE | FOREIGN KEY | REFERENCES | CHECK after an optional CONSTRAINT name.
    // columnName set for a column constraint (which then names no columns itself).
    PendingConstraint ParseConstraint(std::string name, const std::string* columnName);

    void ParseColumn(TableDef& table, std::vector<PendingConstraint>& pending);

    int ColumnId(const TableDef& table, const std::string& name, int line) const;

    std::string GeneratedName(const PendingConstraint& c, const TableDef& table, int id) const;

    IndexDef* FindIndex(TableDef& table, int indid);

    bool HasClustered(const TableDef& table) const;

    // Gives the table a new index: a clustered one replaces the heap row as indid 1.
    IndexDef& AddIndex(TableDef& table, IndexDef index, int line);

    const TableDef& FindTable(int schemaId, const std::string& name, int line) const;

    // Creates the constraint objects (and their indexes) of one table, in declaration order.
    void AddConstraints(std::size_t tableIndex, std::vector<PendingConstraint>& pending,
                        bool existingTable);

    void CreateTable();

    void AddColumnIndexes(std::size_t tableIndex, int line);

    // ---- system versioning and ledger tables (script_reader_versioning.cpp) ----
    // What WITH (...) of CREATE TABLE or ALTER TABLE ... SET (...) says about the catalog.
    struct TableOptions {
        bool memoryOptimized = false;
        bool schemaOnly = false;                             // DURABILITY = SCHEMA_ONLY
        std::optional<bool> versioning;                      // SYSTEM_VERSIONING = ON | OFF
        std::optional<std::pair<int, std::string>> history;  // HISTORY_TABLE = [schema.]name
        bool ledger = false;
        bool appendOnly = false;
        std::optional<std::pair<int, std::string>> ledgerView;  // LEDGER_VIEW = [schema.]name
        // The ledger view's own columns: transaction id, sequence number, operation type and
        // its description, as LEDGER_VIEW = v (..._COLUMN_NAME = x) may rename them.
        std::vector<std::string> ledgerColumns = {"ledger_transaction_id", "ledger_sequence_number",
                                                  "ledger_operation_type",
                                                  "ledger_operation_type_desc"};
    };
    // Reads ( option = value, ... ) at the current '('.
    void ReadTableOptions(TableOptions& options);
    bool OnOrOff();
    void SkipOptionValue();
    // PERIOD FOR SYSTEM_TIME (start, end): its columns become the row's period.
    void AddPeriod(std::size_t tableIndex, const std::vector<std::string>& names, int line);
    // What SYSTEM_VERSIONING and LEDGER make of a new or altered table: its history table, the
    // ledger's hidden columns and its view.
    void VersionTable(std::size_t tableIndex, const TableOptions& options, int line);
    void AlterTableSet(std::size_t tableIndex, int line);
    // The table SQL Server makes when the named history table does not exist (or no name is
    // given): the same columns, no constraints, no identity; a temporal one is clustered on the
    // period's end and start columns. Returns its id; an existing table is used as it is.
    int HistoryTable(std::size_t tableIndex, int schemaId, std::string name, bool temporal,
                     int line);
    void AddLedgerColumns(TableDef& table, bool appendOnly);
    void AddLedgerView(std::size_t tableIndex, const TableOptions& options);

    // Gives computed columns the type of their expressions over the table's columns.
    void TypeComputedColumns(TableDef& table);

    void WarnBeyond(const QueryShape& shape, const std::string& owner);

    // The object named by [db.][schema.]name parts, dbo when no schema is given.
    const ObjectDef* FindObject(const std::vector<std::string>& parts) const;

    Lookups Tables() const;

    void AlterTable();

    void CreateIndex();

    // Whether the options from here to the statement's end hold STATISTICS_ONLY: the tuning
    // advisor's hypothetical index, which only carries statistics.
    bool StatisticsOnly() const;

    // The table (or indexed view) an index or statistics object is made on.
    TableDef& IndexedObject(const std::string& what);

    // CREATE STATISTICS name ON table (columns) [WHERE ...] [WITH ...]: a row of sysindexes in
    // the indexes' id space that INDEXPROPERTY calls statistics.
    void CreateStatistics();

    // ALTER INDEX name|ALL ON table DISABLE or REBUILD: the only forms the catalog views show.
    bool AlterIndexChangesCatalog() const;

    void AlterIndex();

    std::string BatchText() const { return std::string(batch_); }

    void CreateView(std::size_t createAt);

    // @name type [VARYING] [= default] [OUT | OUTPUT] [READONLY], separated by commas.
    std::vector<ColumnDef> ParameterList();

    void AddModule(ProcedureDef module);

    // PRIMARY XML INDEX x, XML INDEX x, SPATIAL INDEX x, FULLTEXT INDEX ON ..., as the words
    // after CREATE name it; nullopt for anything else.
    std::optional<std::string> SpecialIndex() const;

    // A sequence or a synonym: a sysobjects row, nothing more the catalog views show.
    void CreateObjectRowOnly(const char* xtype);
    // CREATE SEQUENCE name [AS type] [START WITH n] [INCREMENT BY n] [MINVALUE n] ...
    void CreateSequence();
    std::string SignedNumber();

    // The module named next, with the batch as its text.
    ProcedureDef NewModule();

    void CreateProcedure();

    // Scalar (FN), inline table-valued (IF) and multi-statement table-valued (TF) functions.
    void CreateFunction();

    // DML triggers belong to their table's schema; DDL triggers (ON DATABASE, ON ALL SERVER)
    // are no schema objects and appear in none of the views served here.
    void CreateTrigger();

    std::string file_;
    std::string_view batch_;
    std::vector<Token> tokens_;
    std::size_t p_ = 0;
    ObjectIdSequence ids_;
    int guards_ = 0;       // IF NOT EXISTS blocks the reader is in
    SqlcmdScript sqlcmd_;  // its variables last from one file of the database to the next
    // Of the table being created: computed columns waiting for the whole column list, and
    // indexes declared on a column.
    struct ComputedColumn {
        std::size_t column, from, to;
    };
    std::vector<ComputedColumn> computed_;
    // A project's foreign keys whose tables come in later files.
    struct DeferredKey {
        std::string file;
        int tableId = 0;
        PendingConstraint constraint;
    };
    std::vector<DeferredKey> deferredKeys_;
    bool TableExists(int schemaId, const std::string& name) const;
    std::vector<std::pair<IndexDef, std::string>> columnIndexes_;  // upper-case name -> value
};

}  // namespace catalog_server
