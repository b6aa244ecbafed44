// The nine public sample database scripts, each loaded as its own database: the tables, views
// and procedures of each schema, and the columns and rows of a few objects each, as SQL Server
// holds them after running the script. Counts of objects were taken from the scripts' CREATE
// statements, not from the emulator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.h"
#include "public_samples.h"

namespace catalog_server::testing {
namespace {

// Counts user tables ('U'), views ('V') and procedures ('P') in each schema. The type column is
// char(2), so every expected row carries a padded type such as "P " or "U ". Ordering by schema
// and then type fixes the order that each SampleCase's objects list must follow. A schema with
// none of the three types gives no row at all.
constexpr const char* kObjectsPerSchema =
    "select schema_name(schema_id), type, count(*) from sys.objects where type in ('U', 'V', "
    "'P') group by schema_name(schema_id), type order by 1, 2";

// Builds a query for one object's columns in column_id order: name, type name, max_length in
// bytes, and the nullable and hidden flags as 0 or 1. Alias types such as Name or id appear under
// their own name, not their base type. Lengths are in bytes, so an nvarchar column shows twice its
// character count (nvarchar(255) gives 510), and xml gives -1. The name is pasted between quotes
// unescaped, so it must contain no single quote. A name that object_id cannot resolve gives NULL
// and so no rows.
std::string ColumnsOf(const std::string& object) {
    return "select c.name, type_name(c.user_type_id), c.max_length, c.is_nullable, c.is_hidden "
           "from sys.columns c where c.object_id = object_id('" +
           object + "') order by c.column_id";
}

// One extra query for a case and the exact rows, as text, that it must return in order; NULL shows
// as "NULL" and flags as "0" or "1".
struct Check {
    std::string query;
    Rows rows;
};

// One script and what loading it must produce: the file is relative to the samples folder, objects
// is the expected output of kObjectsPerSchema, and checks run after it in the listed order.
struct SampleCase {
    const char* file;
    Rows objects;  // schema, type, count
    std::vector<Check> checks;
};

// Test parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'; "futon-manufacturing.sql", for example, becomes "futon_manufacturing_sql". The file
// names below stay distinct after this mapping.
std::string NameOf(const ::testing::TestParamInfo<SampleCase>& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which it does
        // not accept.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// An empty fixture; it exists only so that TEST_P can take a SampleCase.
class PublicSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(PublicSample, LoadsWithTheObjectsAndColumnsOfTheScript) {
    // The folder is looked up once per case, so a missing folder skips each case on its own, with
    // the reason in the skip message.
    const auto dir = PublicSamplesDir();
    if (!dir) {
        GTEST_SKIP() << NoPublicSamples();
    }
    const SampleCase& c = GetParam();
    const std::string path = (*dir / c.file).string();
    // Each case loads its one script into a fresh catalog under the database name "Sample", so the
    // objects of one script never mix with another's.
    const LoadResult loaded = LoadCatalog({ScriptSource{"Sample", {path}, 0}});
    // On failure the message names the script, followed by the loader's file:line: reason when it
    // gave one.
    ASSERT_TRUE(loaded.catalog) << c.file << ": "
                                << (loaded.error ? loaded.error->file + ":" +
                                                       std::to_string(loaded.error->line) + ": " +
                                                       loaded.error->reason
                                                 : std::string("no reason"));
    // Opens a session in the database that the load just named.
    auto session = loaded.catalog->OpenSession("Sample");
    ASSERT_TRUE(session);
    // The per-schema counts are compared as a whole, so a type row that is missing or extra fails
    // the case.
    EXPECT_EQ(Query(*session, kObjectsPerSchema), c.objects) << c.file;
    // Each check is reported on its own, with its query text, so one mismatch does not hide the
    // rest.
    for (const Check& check : c.checks) {
        EXPECT_EQ(Query(*session, check.query), check.rows) << c.file << ": " << check.query;
    }
}

// The filter index_id > 0 in the index checks leaves out the heap row, so only real indexes
// appear. In ledger.sql, the hidden ledger columns of a table show is_hidden 1, while its ledger
// view exposes transaction and sequence columns that are nullable but not hidden. The query orders
// ledger tables by object_id, so the history table lists straight after Employees. In
// temporal.sql, ordering by schema_id puts dbo, whose id is the lower, before the History schema.
// NameOf turns each file name into the case's test name.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PublicSample,
    ::testing::Values(
        SampleCase{"aspstate.sql",
                   {{"dbo", "P ", "27"}, {"dbo", "U ", "2"}},
                   {{ColumnsOf("dbo.ASPStateTempApplications"),
                     {{"AppId", "int", "4", "0", "0"}, {"AppName", "char", "280", "0", "0"}}},
                    {"select name, is_memory_optimized, durability_desc from sys.tables order by "
                     "name",
                     {{"ASPStateTempApplications", "0", "SCHEMA_AND_DATA"},
                      {"ASPStateTempSessions", "1", "SCHEMA_ONLY"}}},
                    {"select i.type_desc, i.is_primary_key from sys.indexes i where i.object_id "
                     "= object_id('ASPStateTempSessions') and i.index_id > 0 order by "
                     "i.index_id",
                     {{"NONCLUSTERED HASH", "1"}, {"NONCLUSTERED", "0"}}}}},
        SampleCase{"futon-manufacturing.sql",
                   {{"dbo", "U ", "20"}},
                   {{ColumnsOf("UnitOfMeasure"),
                     {{"UnitID", "int", "4", "0", "0"},
                      {"UnitCode", "nvarchar", "20", "0", "0"},
                      {"UnitName", "nvarchar", "100", "0", "0"},
                      {"Description", "nvarchar", "510", "1", "0"}}}}},
        SampleCase{"inmem.sql",
                   {{"dbo", "U ", "6"}},
                   {{"select i.name, i.type_desc from sys.indexes i where i.object_id = "
                     "object_id('dbo.OrderLines') and i.index_id > 0 order by i.index_id",
                     {{"PK_OrderLInes", "NONCLUSTERED HASH"},
                      {"IX_OrderLinesOL_O_ID", "NONCLUSTERED HASH"}}},
                    {"select i.name, c.name, ic.key_ordinal from sys.indexes i join "
                     "sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = "
                     "i.index_id join sys.columns c on c.object_id = ic.object_id and "
                     "c.column_id = ic.column_id where i.object_id = object_id('Orders') and "
                     "i.name = 'IX_Orders_DTS' order by ic.key_ordinal",
                     {{"IX_Orders_DTS", "O_FM_DTS", "1"}, {"IX_Orders_DTS", "O_DTS", "2"}}},
                    {"select count(*) from sys.tables where is_memory_optimized = 1", {{"6"}}}}},
        SampleCase{"instawdb.sql",
                   {{"dbo", "P ", "7"},
                    {"dbo", "U ", "3"},
                    {"HumanResources", "P ", "3"},
                    {"HumanResources", "U ", "6"},
                    {"HumanResources", "V ", "6"},
                    {"Person", "U ", "13"},
                    {"Person", "V ", "2"},
                    {"Production", "U ", "25"},
                    {"Production", "V ", "3"},
                    {"Purchasing", "U ", "5"},
                    {"Purchasing", "V ", "2"},
                    {"Sales", "U ", "19"},
                    {"Sales", "V ", "7"}},
                   {{ColumnsOf("Person.Person"),
                     {{"BusinessEntityID", "int", "4", "0", "0"},
                      {"PersonType", "nchar", "4", "0", "0"},
                      {"NameStyle", "NameStyle", "1", "0", "0"},
                      {"Title", "nvarchar", "16", "1", "0"},
                      {"FirstName", "Name", "100", "0", "0"},
                      {"MiddleName", "Name", "100", "1", "0"},
                      {"LastName", "Name", "100", "0", "0"},
                      {"Suffix", "nvarchar", "20", "1", "0"},
                      {"EmailPromotion", "int", "4", "0", "0"},
                      {"AdditionalContactInfo", "xml", "-1", "1", "0"},
                      {"Demographics", "xml", "-1", "1", "0"},
                      {"rowguid", "uniqueidentifier", "16", "0", "0"},
                      {"ModifiedDate", "datetime", "8", "0", "0"}}}}},
        SampleCase{"instawdbdw.sql",
                   {{"dbo", "U ", "31"}, {"dbo", "V ", "5"}},
                   {{ColumnsOf("DimCurrency"),
                     {{"CurrencyKey", "int", "4", "0", "0"},
                      {"CurrencyAlternateKey", "nchar", "6", "0", "0"},
                      {"CurrencyName", "nvarchar", "100", "0", "0"}}}}},
        SampleCase{"instnwnd.sql",
                   {{"dbo", "P ", "7"}, {"dbo", "U ", "13"}, {"dbo", "V ", "16"}},
                   {{ColumnsOf("Shippers"),
                     {{"ShipperID", "int", "4", "0", "0"},
                      {"CompanyName", "nvarchar", "80", "0", "0"},
                      {"Phone", "nvarchar", "48", "1", "0"}}},
                    {"select name, is_identity from sys.columns where object_id = "
                     "object_id('Shippers') and is_identity = 1",
                     {{"ShipperID", "1"}}}}},
        SampleCase{"instpubs.sql",
                   {{"dbo", "P ", "4"}, {"dbo", "U ", "11"}, {"dbo", "V ", "1"}},
                   {{ColumnsOf("authors"),
                     {{"au_id", "id", "11", "0", "0"},
                      {"au_lname", "varchar", "40", "0", "0"},
                      {"au_fname", "varchar", "20", "0", "0"},
                      {"phone", "char", "12", "0", "0"},
                      {"address", "varchar", "40", "1", "0"},
                      {"city", "varchar", "20", "1", "0"},
                      {"state", "char", "2", "1", "0"},
                      {"zip", "char", "5", "1", "0"},
                      {"contract", "bit", "1", "0", "0"}}}}},
        // Three ledger tables (one updatable with its history table) and their ledger views. The
        // history table is named for the id of its table, the first object of the script, which
        // SQL Server numbers 245575913.
        SampleCase{"ledger.sql",
                   {{"dbo", "P ", "4"}, {"dbo", "U ", "11"}, {"dbo", "V ", "3"}},
                   {{ColumnsOf("Employees"),
                     {{"EmployeeID", "int", "4", "0", "0"},
                      {"SSN", "char", "11", "0", "0"},
                      {"FirstName", "nvarchar", "100", "0", "0"},
                      {"LastName", "nvarchar", "100", "0", "0"},
                      {"Salary", "money", "8", "0", "0"},
                      {"ledger_start_transaction_id", "bigint", "8", "0", "1"},
                      {"ledger_end_transaction_id", "bigint", "8", "1", "1"},
                      {"ledger_start_sequence_number", "bigint", "8", "0", "1"},
                      {"ledger_end_sequence_number", "bigint", "8", "1", "1"}}},
                    {ColumnsOf("AuditEvents"),
                     {{"Timestamp", "datetime2", "8", "0", "0"},
                      {"UserName", "nvarchar", "510", "0", "0"},
                      {"Query", "nvarchar", "8000", "0", "0"},
                      {"ledger_start_transaction_id", "bigint", "8", "0", "1"},
                      {"ledger_start_sequence_number", "bigint", "8", "0", "1"}}},
                    {"select t.name, t.ledger_type_desc, h.name, v.name from sys.tables t left "
                     "join sys.tables h on h.object_id = t.history_table_id left join sys.views v "
                     "on v.object_id = t.ledger_view_id where t.ledger_type > 0 order by "
                     "t.object_id",
                     {{"Employees", "UPDATABLE_LEDGER_TABLE", "MSSQL_LedgerHistoryFor_245575913",
                       "Employees_Ledger"},
                      {"MSSQL_LedgerHistoryFor_245575913", "HISTORY_TABLE", "NULL", "NULL"},
                      {"AuditEvents", "APPEND_ONLY_LEDGER_TABLE", "NULL", "AuditEvents_Ledger"},
                      {"LedgerVerifications", "APPEND_ONLY_LEDGER_TABLE", "NULL",
                       "LedgerVerifications_Ledger"}}},
                    {"select name, ledger_view_type_desc from sys.views order by name",
                     {{"AuditEvents_Ledger", "LEDGER_VIEW"},
                      {"Employees_Ledger", "LEDGER_VIEW"},
                      {"LedgerVerifications_Ledger", "LEDGER_VIEW"}}},
                    {ColumnsOf("Employees_Ledger"),
                     {{"EmployeeID", "int", "4", "0", "0"},
                      {"SSN", "char", "11", "0", "0"},
                      {"FirstName", "nvarchar", "100", "0", "0"},
                      {"LastName", "nvarchar", "100", "0", "0"},
                      {"Salary", "money", "8", "0", "0"},
                      {"ledger_transaction_id", "bigint", "8", "1", "0"},
                      {"ledger_sequence_number", "bigint", "8", "1", "0"},
                      {"ledger_operation_type", "tinyint", "1", "0", "0"},
                      {"ledger_operation_type_desc", "nvarchar", "256", "0", "0"}}}}},
        // A table made temporal in steps: ADD PERIOD, then SET SYSTEM_VERSIONING with the
        // history table the script made.
        SampleCase{"temporal.sql",
                   {{"dbo", "P ", "3"}, {"dbo", "U ", "1"}, {"History", "U ", "1"}},
                   {{"select schema_name(t.schema_id), t.name, t.temporal_type_desc, "
                     "schema_name(h.schema_id), h.name from sys.tables t left join sys.tables h "
                     "on h.object_id = t.history_table_id order by t.schema_id",
                     {{"dbo", "Product", "SYSTEM_VERSIONED_TEMPORAL_TABLE", "History", "Product"},
                      {"History", "Product", "HISTORY_TABLE", "NULL", "NULL"}}},
                    {"select p.name, p.period_type_desc, s.name, e.name from sys.periods p join "
                     "sys.columns s on s.object_id = p.object_id and s.column_id = "
                     "p.start_column_id join sys.columns e on e.object_id = p.object_id and "
                     "e.column_id = p.end_column_id",
                     {{"SYSTEM_TIME", "SYSTEM_TIME_PERIOD", "ValidFrom", "ValidTo"}}},
                    {"select name, generated_always_type_desc from sys.columns where object_id = "
                     "object_id('dbo.Product') and generated_always_type > 0",
                     {{"ValidFrom", "AS_ROW_START"}, {"ValidTo", "AS_ROW_END"}}}}}),
    NameOf);

}  // namespace
}  // namespace catalog_server::testing
