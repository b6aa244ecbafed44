// Memory-optimized, system-versioned and ledger tables, read by catalog-server from our own
// scripts and from the public samples, and checked through the FreeTDS ODBC driver: their indexes,
// periods, history tables, hidden columns and ledger views in the catalog views.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case_support.h"

namespace catalog_server::testing {
namespace {

// The self left join gives each table the name of its history table, or NULL when it has none;
// rows come out in object_id order.
constexpr const char* kTablesAndHistory =
    "select schema_name(t.schema_id), t.name, t.temporal_type_desc, t.ledger_type_desc, h.name "
    "from sys.tables t left join sys.tables h on h.object_id = t.history_table_id order by "
    "t.object_id";

// Only hidden or generated-always columns are selected, so ordinary columns stay out of the
// expected rows; the order is by table, then by column position.
constexpr const char* kHiddenAndGenerated =
    "select o.name, c.name, type_name(c.user_type_id), c.is_nullable, c.is_hidden, "
    "c.generated_always_type_desc from sys.columns c join sys.objects o on o.object_id = "
    "c.object_id where c.is_hidden = 1 or c.generated_always_type > 0 order by o.object_id, "
    "c.column_id";

// CheckAll takes two lists of Case: the first from scripts written here, the second from the
// public samples. Expected rows are strings, one per selected column.
TEST(VersionedTables, HashIndexesOfMemoryOptimizedTables) {
    // index_id > 0 leaves out the row for the table itself.
    const char* indexes =
        "select name, type_desc from sys.indexes where object_id = object_id('Hot') and "
        "index_id > 0 order by index_id";
    // Index_id order is expected to put the table-level indexes before IX_Code, although IX_Code
    // is written earlier on its column. In the second case Cold has no options, so it reads back
    // as 0 and SCHEMA_AND_DATA. A missing sample becomes an empty script.
    CheckAll({Case{"HASH at table and column level, with and without NONCLUSTERED",
                   "CREATE TABLE dbo.Hot (\n"
                   "  Id int NOT NULL CONSTRAINT PK_Hot PRIMARY KEY NONCLUSTERED HASH\n"
                   "    WITH (BUCKET_COUNT = 64),\n"
                   "  Code int NOT NULL INDEX IX_Code HASH WITH (BUCKET_COUNT = 8),\n"
                   "  Name int NOT NULL,\n"
                   "  INDEX IX_Name HASH (Name) WITH (BUCKET_COUNT = 8),\n"
                   "  INDEX IX_Range NONCLUSTERED (Name, Code)\n"
                   ") WITH (MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_ONLY)\n",
                   indexes,
                   {{"PK_Hot", "NONCLUSTERED HASH"},
                    {"IX_Name", "NONCLUSTERED HASH"},
                    {"IX_Range", "NONCLUSTERED"},
                    {"IX_Code", "NONCLUSTERED HASH"}}},
              Case{"durability of a memory-optimized table",
                   "CREATE TABLE dbo.Hot (Id int NOT NULL PRIMARY KEY NONCLUSTERED)\n"
                   "  WITH (MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_ONLY)\n"
                   "CREATE TABLE dbo.Cold (Id int NOT NULL PRIMARY KEY)\n",
                   "select name, is_memory_optimized, durability_desc from sys.tables order by "
                   "name",
                   {{"Cold", "0", "SCHEMA_AND_DATA"}, {"Hot", "1", "SCHEMA_ONLY"}}}},
             {Case{"the public in-memory sample: a table-level HASH index without NONCLUSTERED",
                   PublicSample("inmem.sql").value_or(""),
                   "select name, type_desc from sys.indexes where object_id = "
                   "object_id('OrderLines') and index_id > 0 order by index_id",
                   {{"PK_OrderLInes", "NONCLUSTERED HASH"},
                    {"IX_OrderLinesOL_O_ID", "NONCLUSTERED HASH"}}}});
}

TEST(VersionedTables, TemporalTablesMadeInSteps) {
    // GO splits the script into batches; the History schema is used only by the SYSTEM_VERSIONING
    // = OFF case.
    const std::string table =
        "CREATE SCHEMA History\nGO\n"
        "CREATE TABLE dbo.P (Id int PRIMARY KEY, Name nvarchar(20), ValidFrom datetime2(0) NOT "
        "NULL, ValidTo datetime2(0) NOT NULL)\nGO\n";
    // With no history table named, the server makes one in dbo, which lists no history of its own.
    // start_column_id 3 and end_column_id 4 are the positions of ValidFrom and ValidTo in P. In
    // PHistory, S and E stay hidden but are no longer generated. Turning versioning off leaves
    // both tables non-temporal and unlinked.
    CheckAll(
        {Case{"ADD PERIOD, then SET SYSTEM_VERSIONING without a history table's name",
              table + "ALTER TABLE dbo.P ADD PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)\n"
                      "ALTER TABLE dbo.P SET (SYSTEM_VERSIONING = ON)\n",
              kTablesAndHistory,
              {{"dbo", "P", "SYSTEM_VERSIONED_TEMPORAL_TABLE", "NON_LEDGER_TABLE",
                "MSSQL_TemporalHistoryFor_245575913"},
               {"dbo", "MSSQL_TemporalHistoryFor_245575913", "HISTORY_TABLE", "NON_LEDGER_TABLE",
                "NULL"}}},
         Case{"the period's columns become generated, in one ALTER with new columns",
              "CREATE TABLE dbo.P (Id int PRIMARY KEY)\nGO\n"
              "ALTER TABLE dbo.P ADD\n"
              "  S datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL DEFAULT "
              "SYSUTCDATETIME(),\n"
              "  E datetime2 GENERATED ALWAYS AS ROW END HIDDEN NOT NULL\n"
              "    DEFAULT CONVERT(datetime2, '9999-12-31 23:59:59.9999999'),\n"
              "  PERIOD FOR SYSTEM_TIME (S, E)\n"
              "GO\n"
              "ALTER TABLE dbo.P SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.PHistory, "
              "DATA_CONSISTENCY_CHECK = ON))\n",
              kHiddenAndGenerated,
              {{"P", "S", "datetime2", "0", "1", "AS_ROW_START"},
               {"P", "E", "datetime2", "0", "1", "AS_ROW_END"},
               {"PHistory", "S", "datetime2", "0", "1", "NOT_APPLICABLE"},
               {"PHistory", "E", "datetime2", "0", "1", "NOT_APPLICABLE"}}},
         Case{"the period of the table",
              table + "ALTER TABLE dbo.P ADD PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)\n",
              "select object_name(object_id), name, start_column_id, end_column_id from "
              "sys.periods",
              {{"P", "SYSTEM_TIME", "3", "4"}}},
         Case{"SYSTEM_VERSIONING = OFF leaves two ordinary tables",
              table + "ALTER TABLE dbo.P ADD PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)\n"
                      "ALTER TABLE dbo.P SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = History.P))\n"
                      "ALTER TABLE dbo.P SET (SYSTEM_VERSIONING = OFF)\n",
              kTablesAndHistory,
              {{"dbo", "P", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"History", "P", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"}}}},
        {Case{"the public temporal sample: the history table it made itself",
              PublicSample("temporal.sql").value_or(""),
              kTablesAndHistory,
              {{"dbo", "Product", "SYSTEM_VERSIONED_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "Product"},
               {"History", "Product", "HISTORY_TABLE", "NON_LEDGER_TABLE", "NULL"}}}});
}

TEST(VersionedTables, LedgerTablesWithTheirHiddenColumnsHistoryAndView) {
    // This lists the columns of the ledger view dbo.Audit, not of the table behind it.
    const char* viewColumns =
        "select c.name, type_name(c.user_type_id), c.is_nullable, c.ledger_view_column_type_desc "
        "from sys.columns c where c.object_id = object_id('dbo.Audit') order by c.column_id";
    // An updatable ledger table gains four hidden bigint columns, and only the two end columns are
    // nullable. Its history table repeats them as NOT_APPLICABLE. A view with no name given is
    // called Pay_Ledger. The SELECT * view must list only Id. In the public sample, only Employees
    // has a history table.
    CheckAll(
        {Case{
             "an updatable ledger table without period columns",
             "CREATE TABLE dbo.Pay (Id int NOT NULL, Amount money NOT NULL)\n"
             "  WITH (SYSTEM_VERSIONING = ON, LEDGER = ON)\n",
             kHiddenAndGenerated,
             {{"Pay", "ledger_start_transaction_id", "bigint", "0", "1", "AS_TRANSACTION_ID_START"},
              {"Pay", "ledger_end_transaction_id", "bigint", "1", "1", "AS_TRANSACTION_ID_END"},
              {"Pay", "ledger_start_sequence_number", "bigint", "0", "1",
               "AS_SEQUENCE_NUMBER_START"},
              {"Pay", "ledger_end_sequence_number", "bigint", "1", "1", "AS_SEQUENCE_NUMBER_END"},
              {"MSSQL_LedgerHistoryFor_245575913", "ledger_start_transaction_id", "bigint", "0",
               "1", "NOT_APPLICABLE"},
              {"MSSQL_LedgerHistoryFor_245575913", "ledger_end_transaction_id", "bigint", "1", "1",
               "NOT_APPLICABLE"},
              {"MSSQL_LedgerHistoryFor_245575913", "ledger_start_sequence_number", "bigint", "0",
               "1", "NOT_APPLICABLE"},
              {"MSSQL_LedgerHistoryFor_245575913", "ledger_end_sequence_number", "bigint", "1", "1",
               "NOT_APPLICABLE"}}},
         Case{"an append-only ledger with a named view and renamed view columns",
              "CREATE TABLE dbo.Log (Id int NOT NULL, Text nvarchar(50) NOT NULL)\n"
              "  WITH (LEDGER = ON (LEDGER_VIEW = dbo.Audit (TRANSACTION_ID_COLUMN_NAME = Tx, "
              "SEQUENCE_NUMBER_COLUMN_NAME = Seq), APPEND_ONLY = ON))\n",
              viewColumns,
              {{"Id", "int", "0", "NULL"},
               {"Text", "nvarchar", "0", "NULL"},
               {"Tx", "bigint", "1", "TRANSACTION_ID"},
               {"Seq", "bigint", "1", "SEQUENCE_NUMBER"},
               {"ledger_operation_type", "tinyint", "0", "OPERATION_TYPE"},
               {"ledger_operation_type_desc", "nvarchar", "0", "OPERATION_TYPE_DESC"}}},
         Case{"the ledger view is a view of its own, in sys.views and sys.sql_modules",
              "CREATE TABLE dbo.Pay (Id int NOT NULL) WITH (SYSTEM_VERSIONING = ON, LEDGER = ON)\n",
              "select v.name, v.ledger_view_type_desc, t.name from sys.views v join sys.tables t "
              "on t.ledger_view_id = v.object_id join sys.sql_modules m on m.object_id = "
              "v.object_id",
              {{"Pay_Ledger", "LEDGER_VIEW", "Pay"}}},
         Case{"SELECT * over a ledger table leaves its hidden columns out",
              "CREATE TABLE dbo.Log (Id int NOT NULL) WITH (LEDGER = ON (APPEND_ONLY = ON))\n"
              "GO\nCREATE VIEW dbo.V AS SELECT * FROM dbo.Log\n",
              kColumns,
              {{"Id", "int", "NULL", "10", "0", "NO"}}}},
        {Case{"the public ledger sample",
              PublicSample("ledger.sql").value_or(""),
              kTablesAndHistory,
              {{"dbo", "Employees", "NON_TEMPORAL_TABLE", "UPDATABLE_LEDGER_TABLE",
                "MSSQL_LedgerHistoryFor_245575913"},
               {"dbo", "MSSQL_LedgerHistoryFor_245575913", "NON_TEMPORAL_TABLE", "HISTORY_TABLE",
                "NULL"},
               {"dbo", "AuditEvents", "NON_TEMPORAL_TABLE", "APPEND_ONLY_LEDGER_TABLE", "NULL"},
               {"dbo", "LedgerVerifications", "NON_TEMPORAL_TABLE", "APPEND_ONLY_LEDGER_TABLE",
                "NULL"},
               {"dbo", "AspNetRoles", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetUsers", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetRoleClaims", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetUserClaims", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetUserLogins", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetUserRoles", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"},
               {"dbo", "AspNetUserTokens", "NON_TEMPORAL_TABLE", "NON_LEDGER_TABLE", "NULL"}}}});
}

}  // namespace
}  // namespace catalog_server::testing
