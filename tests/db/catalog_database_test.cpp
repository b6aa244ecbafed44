// The catalog and relation queries through the real client stack (unixODBC, the FreeTDS driver,
// TDS on loopback) against catalog-server serving samples/orders.sql, and, when
// QUILLON_TEST_MSSQL holds a connection string to a database loaded with that sample, against a
// real SQL Server as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/catalog_queries.h"
#include "db/connection_string.h"
#include "db/logon_window.h"
#include "db/relation_queries.h"
#include "db/run_query.h"
#include "platform/odbc/odbc_client.h"
#include "platform/odbc/odbc_connection_string.h"
#include "platform/store/settings_file_store.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/recording_connection.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::db {
namespace {

using testing::CatalogServerProcess;
using testing::RecordingConnection;
using testing::TempDir;

// The two servers each test runs against: the emulator always runs, and SqlServer runs only when
// QUILLON_TEST_MSSQL holds a connection string.
enum class Peer { Emulator, SqlServer };

// googletest looks this overload up by argument-dependent lookup, so failure messages name the
// peer instead of printing the enum's raw value.
void PrintTo(Peer peer, std::ostream* out) {
    *out << (peer == Peer::Emulator ? "catalog-server" : "SQL Server");
}

// The emulator serves one extra login whose password needs quoting in a connection string.
constexpr const char* kQuotedUser = "quoted";
// The ';', '{' and '}' force the value into braces in an ODBC connection string, with '}' doubled.
// Emulator passes it to the server as "--login quoted:p;w}d{x".
constexpr const char* kQuotedPassword = "p;w}d{x";

// Each test gets its own connection wrapped in a RecordingConnection, which appends every request
// text to sent_ in the order sent.
class CatalogDatabaseTest : public ::testing::TestWithParam<Peer> {
protected:
    // The process comes from SharedOrders with one extra login. On failure it returns null and
    // explains why in error, which SetUp prints when its assertion fails.
    static CatalogServerProcess* Emulator(std::string& error) {
        return CatalogServerProcess::SharedOrders(
            {"--login", std::string(kQuotedUser) + ":" + kQuotedPassword}, error);
    }

    // Fills logon_, password_ and connectionString_ for the chosen peer, then opens the recorded
    // connection. A failed open ends the test before any query runs.
    void SetUp() override {
        if (GetParam() == Peer::SqlServer) {
            const char* named = std::getenv("QUILLON_TEST_MSSQL");
            // An unset or empty variable skips only the SqlServer instance, not the emulator one.
            if (named == nullptr || *named == '\0') {
                GTEST_SKIP() << "QUILLON_TEST_MSSQL is not set: no real SQL Server to test against";
            }
            connectionString_ = named;
            // Copies the connection string's keys into the logon record, the way a user would type
            // them into the connect window. Keys match ignoring letter case, so "server=x" fills
            // SERVER. Keys that fit no field land in ignored_.
            for (const auto& key : ParseConnectionString(connectionString_)) {
                const auto is = [&](std::string_view name) {
                    return EqualsIgnoringCase(key.name, name);
                };
                (is("Server")     ? logon_.SERVER
                 : is("Database") ? logon_.DATABASE
                 : is("UID")      ? logon_.USERNAME
                 : is("Pwd")      ? password_
                                  : ignored_) = key.value;
                // Any letter case of "yes" gives 1, and every other value gives 0. The same key
                // has already been written to ignored_ by the chain above.
                if (is("Trusted_connection")) {
                    logon_.USETRUSTEDCONNECTION = EqualsIgnoringCase(key.value, "YES") ? 1 : 0;
                }
            }
        } else {
            std::string error;
            // On the emulator, the logon is fixed to database Orders with user and password demo.
            emulator_ = Emulator(error);
            ASSERT_NE(emulator_, nullptr) << error;
            logon_ = {emulator_->ServerValue(), "Orders", "demo", 0, 0};
            password_ = "demo";
            connectionString_ = BuildConnectionString(logon_.SERVER, logon_.DATABASE,
                                                      logon_.USERNAME, password_, false);
        }
        // The wrapper records into sent_, and its ownership moves into context_, where every query
        // function under test reaches it.
        auto connection = std::make_unique<RecordingConnection>(client_.NewConnection(), sent_);
        ASSERT_TRUE(connection->Open(connectionString_)) << connectionString_;
        context_.CONN = std::move(connection);
    }

    // The emulator's request log outlives a single test. Adding this test's requests to the static
    // sentBefore_ lets the next test's LoggedSinceMark skip them. A skipped SetUp leaves sent_
    // empty and adds nothing.
    void TearDown() override {
        if (context_.CONN) {
            context_.CONN->Close();
        }
        sentBefore_ += sent_.size();
    }

    // Forgets what was sent so far, for the next ExpectSent.
    void Mark() {
        // The count must be added before the clear. In the other order the requests would be lost
        // from sentBefore_, and the slice of the server's log would start too early.
        sentBefore_ += sent_.size();
        sent_.clear();
    }

    // The requests since the last Mark are exactly these texts, as the client sent them and, on
    // the emulator, as the server's log received them.
    void ExpectSent(const std::vector<std::string>& texts) {
        // Count, order and text must all match. An extra or missing request fails the test just as
        // a changed text does.
        EXPECT_EQ(sent_, texts);
        // A real SQL Server offers no request log, so only the client's side is compared there.
        if (emulator_ == nullptr) {
            return;
        }
        // The client records the tables rowset call under the kTablesRowset marker, while the
        // server logs it as sp_tables. Each occurrence is swapped so the two lists can be
        // compared.
        std::vector<std::string> expected = texts;
        std::replace(expected.begin(), expected.end(),
                     std::string(RecordingConnection::kTablesRowset), std::string("sp_tables"));
        EXPECT_EQ(LoggedSinceMark(), expected) << "the server's log";
    }

    // The SQL texts and procedure calls the emulator logged since the last Mark: the log holds
    // every request this process sent (the logins of other connections are no such requests).
    std::vector<std::string> LoggedSinceMark() {
        // Asks for the log up to the total number of requests this process has sent. For example,
        // sentBefore_ 40 and sent_ holding 3 asks for 43 entries and returns entries 40 to the
        // end. The start is clamped to the log's size, so a short log gives an empty slice rather
        // than an invalid iterator.
        const auto logged = emulator_->QueryTexts(sentBefore_ + sent_.size());
        return {logged.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore_, logged.size())),
                logged.end()};
    }

    // The name is spliced into the literal unescaped, so callers pass names without quotes. An
    // unknown name yields a null row, which reads as 0, or no row, which returns 0; callers assert
    // a nonzero id.
    std::int32_t ObjectId(const std::string& name) {
        std::vector<NumberResult> id;
        RunQuery(&context_, "select object_id('" + name + "') as result", id, MatchMode::ByName);
        return id.empty() ? 0 : id.front().RESULT;
    }

    platform::odbc::OdbcClient client_;
    CatalogServerProcess* emulator_ = nullptr;
    settings::LogonRecord logon_;  // what a user types into the connect window to reach the peer
    std::string password_;
    // Sink for connection-string keys that map to no logon field.
    std::string ignored_;
    std::string connectionString_;
    std::vector<std::string> sent_;
    static inline std::size_t sentBefore_ = 0;  // requests of this process before the last Mark
    // Holds the open connection that every catalog and relation query takes by pointer.
    ConnectionContext context_;
};

// The names become the suffix of each test, as in
// Peers/CatalogDatabaseTest.TheLoginsDefaultSchema/SqlServer.
INSTANTIATE_TEST_SUITE_P(Peers, CatalogDatabaseTest,
                         ::testing::Values(Peer::Emulator, Peer::SqlServer), [](const auto& info) {
                             return info.param == Peer::Emulator ? "CatalogServer" : "SqlServer";
                         });

// Returns the first row whose schema and name match exactly, with letter case counting. Returns
// null when there is none.
const TableRow* FindTable(const std::vector<TableRow>& tables, std::string_view schema,
                          std::string_view name) {
    const auto found = std::ranges::find_if(tables, [&](const TableRow& t) {
        return t.TABLE_SCHEMA == schema && t.TABLE_NAME == name;
    });
    return found == tables.end() ? nullptr : &*found;
}

// Expects one tables-rowset request, then one object_id request for each listed object, in the
// rowset's row order.
TEST_P(CatalogDatabaseTest, TablesCostOneRequestPerObjectAndEveryNameGetsItsId) {
    std::vector<TableRow> tables;
    QueryTables(&context_, tables);
    ASSERT_FALSE(tables.empty());

    std::vector<std::string> expected = {RecordingConnection::kTablesRowset};
    for (const TableRow& t : tables) {
        // Builds the three-part bracketed name. Only the table name is escaped: ']' is doubled for
        // the brackets and '\'' for the N'' literal. For example, O'Neil in Orders gives select
        // object_id(N'[Orders].[dbo].[O''Neil]') as result.
        std::string name = "[" + t.TABLE_CATALOG + "].[" + t.TABLE_SCHEMA + "].[";
        for (char c : t.TABLE_NAME) {
            name += c == ']' ? "]]" : c == '\'' ? "''" : std::string(1, c);
        }
        expected.push_back("select object_id(N'" + name + "]') as result");
    }
    ExpectSent(expected);

    // Names that break a spliced text unless it is escaped, and names in other scripts.
    for (const char* name : {"O'Neil", "Order.Archive", "Größen", "Ελλάδα", "Customers"}) {
        const TableRow* table = FindTable(tables, "dbo", name);
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(table->TABLE_CATALOG, logon_.DATABASE);
        EXPECT_EQ(table->TABLE_TYPE, "TABLE");
        // A zero id would mean the object_id request for this escaped name matched nothing.
        EXPECT_NE(table->TABLE_ID, 0) << name << " got no object id";
    }
    const TableRow* prospects = FindTable(tables, "sales", "Customers");
    ASSERT_NE(prospects, nullptr);
    // Two tables named Customers get different ids, which shows the schema really is part of the
    // name sent.
    EXPECT_NE(prospects->TABLE_ID, FindTable(tables, "dbo", "Customers")->TABLE_ID);
    const TableRow* view = FindTable(tables, "dbo", "OrderSummary");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TABLE_TYPE, "VIEW");
}

// The ids and the index number are fetched before Mark, so only the requests of the operations
// under test are compared.
TEST_P(CatalogDatabaseTest, EveryOperationSendsItsText) {
    const std::int32_t orders = ObjectId("dbo.Orders");
    const std::int32_t employees = ObjectId("dbo.Employees");
    ASSERT_NE(orders, 0);
    std::vector<IndexRow> indexes;
    QueryIndexes(&context_, "Orders", "dbo", indexes);
    ASSERT_FALSE(indexes.empty());
    const std::int32_t indexId = indexes.front().INDID;
    Mark();

    std::vector<ColumnRow> columns;
    QueryColumns(&context_, "Orders", "dbo", columns);
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(&context_, "Orders", "dbo", constraints);
    std::vector<ConstraintColumnRow> constraintColumns;
    QueryConstraintColumns(&context_, "FK_Orders_Customers", "dbo", constraintColumns);
    QueryIndexes(&context_, "Orders", "dbo", indexes);
    std::vector<IndexKeyRow> keys;
    QueryIndexKeys(&context_, orders, indexId, keys);
    // The result is thrown away here; this test checks only the text sent.
    // IndexWithDescendingSecondKey checks the answers.
    IsKeyDescending(&context_, orders, indexId, 2);
    std::vector<ProcedureRow> procedures;
    QueryProcedures(&context_, procedures);
    ObjectName(&context_, employees);
    IndexName(&context_, employees, 1);
    ColumnName(&context_, employees, 5);

    // The id-based queries splice the numbers as decimal text, so the expected strings are built
    // the same way.
    const std::string o = std::to_string(orders);
    const std::string e = std::to_string(employees);
    const std::string i = std::to_string(indexId);
    ExpectSent({
        "SELECT TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,ORDINAL_POSITION,DATA_TYPE,CHARACTER_MAXIMUM_"
        "LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=N'Orders' AND TABLE_SCHEMA=N'dbo' "
        "ORDER BY ORDINAL_POSITION",
        "SELECT CONSTRAINT_CATALOG,CONSTRAINT_SCHEMA,CONSTRAINT_NAME,TABLE_CATALOG,TABLE_SCHEMA,"
        "TABLE_NAME,CONSTRAINT_TYPE FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE "
        "TABLE_NAME=N'Orders' AND TABLE_SCHEMA=N'dbo'",
        "SELECT TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,CONSTRAINT_CATALOG,CONSTRAINT_"
        "SCHEMA,CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE WHERE "
        "CONSTRAINT_NAME=N'FK_Orders_Customers' AND CONSTRAINT_SCHEMA=N'dbo'",
        "SELECT idx.name,idx.id,idx.indid FROM sysindexes idx, sysobjects obj WHERE idx.id = "
        "obj.id and obj.xtype='U' and (INDEXPROPERTY(idx.id, idx.name, 'isStatistics') = 0) and "
        "idx.indid<>255 and idx.name not in (select pk.name from sysobjects pk where "
        "pk.xtype='PK') and obj.name=N'Orders' and SCHEMA_NAME(obj.uid)=N'dbo'",
        "select cols.name,idx.keyno from syscolumns cols, sysindexkeys idx where idx.id=" + o +
            " and idx.indid=" + i +
            " and cols.colid=idx.colid and cols.id=idx.id order by idx.keyno",
        "SELECT INDEXKEY_PROPERTY(" + o + "," + i + ",2,'IsDescending') as result",
        "SELECT  obj.name as PROCEDURE_NAME,inf.ROUTINE_DEFINITION as PROCEDURE_DEF,"
        "inf.ROUTINE_SCHEMA as PROCEDURE_SCHEMA FROM sysobjects obj, INFORMATION_SCHEMA.ROUTINES "
        "inf WHERE obj.xtype = 'P' AND obj.category = 0 and obj.name=inf.routine_name and "
        "SCHEMA_NAME(obj.uid)=inf.ROUTINE_SCHEMA",
        "select object_name(" + e + ") as result",
        "select name from sysindexes where id=" + e + " and indid=1",
        "select name from syscolumns where id=" + e + " and colid=5",
    });

    // The answers, briefly: fields in column order, the key's columns, a procedure.
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front().COLUMN_NAME, "OrderID");
    EXPECT_EQ(columns.front().ORDINAL_POSITION, 1);
    // The projection compares ORDINAL_POSITION, matching the ORDER BY in the query text above.
    EXPECT_TRUE(std::ranges::is_sorted(columns, {}, &ColumnRow::ORDINAL_POSITION));
    // FK_Orders_Customers has exactly one column, CustomerID.
    ASSERT_EQ(constraintColumns.size(), 1u);
    EXPECT_EQ(constraintColumns[0].COLUMN_NAME, "CustomerID");
    EXPECT_TRUE(std::ranges::any_of(
        procedures, [](const ProcedureRow& p) { return p.PROCEDURE_NAME == "GetCustomerOrders"; }));
    EXPECT_TRUE(std::ranges::any_of(procedures, [](const ProcedureRow& p) {
        return p.PROCEDURE_NAME == "AssignTerritory" && p.PROCEDURE_SCHEMA == "sales";
    })) << "a procedure with its schema";
}

TEST_P(CatalogDatabaseTest, TheLoginsDefaultSchema) {
    Mark();
    EXPECT_EQ(QueryDefaultSchema(&context_), "dbo");
    // Exactly one request: the schema comes from SCHEMA_NAME(), not from the logon record.
    ExpectSent({"SELECT SCHEMA_NAME() AS result"});
}

TEST_P(CatalogDatabaseTest, NullTextIsBlankAndNullNumberIsZero) {
    std::vector<ColumnRow> columns;
    QueryColumns(&context_, "Employees", "dbo", columns);
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(columns[0].DATA_TYPE, "int");
    // An int column has a null CHARACTER_MAXIMUM_LENGTH, and null numbers read as 0.
    EXPECT_EQ(columns[0].CHARACTER_MAXIMUM_LENGTH, 0) << "null length of an int column";
    EXPECT_EQ(columns[1].CHARACTER_MAXIMUM_LENGTH, 40);

    Mark();
    // No object has id 2000000000, so object_name returns a null row, which reads as an empty
    // string.
    EXPECT_EQ(ObjectName(&context_, 2000000000), "") << "object_name gives a null row";
    ExpectSent({"select object_name(2000000000) as result"});
}

TEST_P(CatalogDatabaseTest, ProcedureDefinitionShowsTheServersFirst4000Characters) {
    std::vector<ProcedureRow> procedures;
    QueryProcedures(&context_, procedures);
    const auto found = std::ranges::find(procedures, std::string("RecalculateOrderTotals"),
                                         &ProcedureRow::PROCEDURE_NAME);
    ASSERT_NE(found, procedures.end());
    // ROUTINE_DEFINITION is nvarchar(4000): the server cuts, the program's 4096 never bites.
    EXPECT_EQ(found->PROCEDURE_DEF.size(), 4000u);
    // Reads the sample script from disk and looks for the start of the returned definition in it
    // verbatim, using a prefix of the definition.
    std::ifstream sample(CatalogServerProcess::SamplePath("orders.sql"));
    std::stringstream script;
    script << sample.rdbuf();
    EXPECT_NE(script.str().find(found->PROCEDURE_DEF.substr(0, 3990)), std::string::npos)
        << "the definition is the text as written";
}

TEST_P(CatalogDatabaseTest, IndexWithDescendingSecondKey) {
    std::vector<IndexRow> indexes;
    QueryIndexes(&context_, "Orders", "dbo", indexes);
    const auto index =
        std::ranges::find(indexes, std::string("IX_Orders_Customer_Date"), &IndexRow::NAME);
    ASSERT_NE(index, indexes.end());
    // The index query excludes every name found in sysobjects with xtype 'PK', so PK_Orders must
    // not appear.
    EXPECT_FALSE(std::ranges::any_of(indexes, [](const IndexRow& i) {
        return i.NAME == "PK_Orders";
    })) << "primary keys are left out";

    std::vector<IndexKeyRow> keys;
    // The id and index number come from the index row itself, not from a separate object_id
    // request.
    QueryIndexKeys(&context_, index->ID, index->INDID, keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].NAME, "CustomerID");
    EXPECT_EQ(keys[1].NAME, "OrderDate");
    // Key numbers come from sysindexkeys.keyno, and the query orders by it, so position 1 holds
    // key 2.
    EXPECT_EQ(keys[1].KEYNO, 2);
    EXPECT_FALSE(IsKeyDescending(&context_, index->ID, index->INDID, 1));
    // Key 1 ascending and key 2 descending together show the key number reaches INDEXKEY_PROPERTY
    // unchanged.
    EXPECT_TRUE(IsKeyDescending(&context_, index->ID, index->INDID, 2));
}

// A table that neither holds nor is referred to by any key costs only the fkeyid and rkeyid
// lookups. Nothing else is sent when both come back empty.
TEST_P(CatalogDatabaseTest, TableWithoutRelationsCostsExactlyTwoRequests) {
    const std::int32_t id = ObjectId("dbo.AppSettings");
    ASSERT_NE(id, 0);
    Mark();
    std::vector<RelationRow> relations;
    QueryRelations(&context_, id, relations);
    EXPECT_TRUE(relations.empty());
    const std::string t = std::to_string(id);
    ExpectSent({"select * from sysreferences where fkeyid=" + t,
                "select * from sysreferences where rkeyid=" + t});
}

// A key from Employees to itself matches both the fkeyid query and the rkeyid query, so it yields
// one record for each.
TEST_P(CatalogDatabaseTest, SelfReferencingKeyGivesTwoRecords) {
    const std::int32_t id = ObjectId("dbo.Employees");
    Mark();
    std::vector<RelationRow> relations;
    QueryRelations(&context_, id, relations);
    std::vector<const RelationRow*> self;
    for (const RelationRow& r : relations) {
        if (r.FKEYNAME == "FK_Employees_Employees") {
            self.push_back(&r);
        }
    }
    // Exactly two records, one from each side of the key.
    ASSERT_EQ(self.size(), 2u);
    EXPECT_EQ(self[0]->RELATTYPE, RelationRow::kHoldsForeignKey);
    EXPECT_EQ(self[1]->RELATTYPE, RelationRow::kIsReferenced);
    for (const RelationRow* r : self) {
        EXPECT_EQ(r->FTABLENAME, "Employees");
        EXPECT_EQ(r->RTABLENAME, "Employees");
        EXPECT_EQ(r->RKEYNAME, "PK_Employees");
        EXPECT_EQ(r->FNAME[0], "ManagerID");
        EXPECT_EQ(r->RNAME[0], "EmployeeID");
    }
    // Two sysreferences requests, plus 36 for each relation found. For example, 3 relations mean 2
    // + 108 = 110 requests.
    EXPECT_EQ(sent_.size(), 2 + 36 * relations.size()) << "36 requests per relation";
    // Sorted descending by RELATTYPE, so kHoldsForeignKey sorts before kIsReferenced.
    EXPECT_TRUE(std::ranges::is_sorted(relations, std::greater<>(), &RelationRow::RELATTYPE))
        << "held foreign keys first";
}

TEST_P(CatalogDatabaseTest, TwoColumnKeyFillsSlotsOneAndTwo) {
    std::vector<RelationRow> relations;
    // An unknown name would give id 0 and no relations, so the find below would fail its
    // assertion.
    QueryRelations(&context_, ObjectId("dbo.ShipmentItems"), relations);
    const auto key = std::ranges::find(relations, std::string("FK_ShipmentItems_OrderLines"),
                                       &RelationRow::FKEYNAME);
    ASSERT_NE(key, relations.end());
    EXPECT_EQ(key->RELATTYPE, RelationRow::kHoldsForeignKey);
    // KEYCNT counts the key's columns and fills exactly that many slots.
    EXPECT_EQ(key->KEYCNT, 2);
    EXPECT_EQ(key->FTABLENAME, "ShipmentItems");
    EXPECT_EQ(key->RTABLENAME, "OrderLines");
    EXPECT_EQ(key->FNAME[0], "OrderID");
    EXPECT_EQ(key->FNAME[1], "LineNumber");
    EXPECT_EQ(key->RNAME[0], "OrderID");
    EXPECT_EQ(key->RNAME[1], "LineNumber");
    // Every slot past the key's columns stays at 0 and empty. The message prints the slot's number
    // counting from 1.
    for (std::size_t slot = 2; slot < RelationRow::kSlots; ++slot) {
        EXPECT_EQ(key->FKEY[slot], 0) << slot + 1;
        EXPECT_EQ(key->FNAME[slot], "") << slot + 1;
        EXPECT_EQ(key->RNAME[slot], "") << slot + 1;
    }
}

TEST_P(CatalogDatabaseTest, QuotedNamesShowFieldsConstraintsAndIndexes) {
    std::vector<ColumnRow> columns;
    // The apostrophe must be doubled in each N'' literal, or the table, constraint and column
    // lookups would fail or find nothing.
    QueryColumns(&context_, "O'Neil", "dbo", columns);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].COLUMN_NAME, "O'NeilID");
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(&context_, "O'Neil", "dbo", constraints);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0].CONSTRAINT_NAME, "PK_O'Neil");
    std::vector<ConstraintColumnRow> constraintColumns;
    QueryConstraintColumns(&context_, "PK_O'Neil", "dbo", constraintColumns);
    ASSERT_EQ(constraintColumns.size(), 1u);
    EXPECT_EQ(constraintColumns[0].COLUMN_NAME, "O'NeilID");
}

TEST_P(CatalogDatabaseTest, NonAsciiNamesArriveIntact) {
    std::vector<ColumnRow> columns;
    // Greek and German letters must survive the whole trip through the ODBC driver and TDS, both
    // in the filter text and in the answers.
    QueryColumns(&context_, "Ελλάδα", "dbo", columns);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].TABLE_NAME, "Ελλάδα");
    EXPECT_EQ(columns[0].COLUMN_NAME, "Κωδικός");
    EXPECT_EQ(columns[1].COLUMN_NAME, "Όνομα");
    EXPECT_EQ(columns[2].COLUMN_NAME, "Größe");
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(&context_, "Ελλάδα", "dbo", constraints);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0].CONSTRAINT_NAME, "PK_Ελλάδα");
}

TEST_P(CatalogDatabaseTest, TablesOfTheSameNameInOtherSchemasAreNotMixed) {
    std::vector<ColumnRow> columns;
    // The schema filter keeps the sales table's columns apart from the columns of dbo.Customers.
    QueryColumns(&context_, "Customers", "sales", columns);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns[0].COLUMN_NAME, "ProspectID");
    EXPECT_TRUE(
        std::ranges::all_of(columns, [](const ColumnRow& c) { return c.TABLE_SCHEMA == "sales"; }));
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(&context_, "Customers", "dbo", constraints);
    ASSERT_FALSE(constraints.empty());
    EXPECT_TRUE(std::ranges::all_of(
        constraints, [](const ConstraintRow& c) { return c.TABLE_SCHEMA == "dbo"; }));
    std::vector<IndexRow> indexes;
    QueryIndexes(&context_, "Customers", "sales", indexes);
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].NAME, "IX_SalesCustomers_Manager");
    // The vector is reused, so the size of 1 relies on QueryIndexes replacing what it held before.
    QueryIndexes(&context_, "Customers", "dbo", indexes);
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].NAME, "IX_Customers_CompanyName");
}

TEST_P(CatalogDatabaseTest, PasswordThatNeedsQuotingConnects) {
    // Only the emulator has the extra login; SqlServer skips this test.
    if (emulator_ == nullptr) {
        GTEST_SKIP() << "needs the emulator's extra login";
    }
    if (std::getenv("QUILLON_ODBC_STAND_IN") != nullptr) {
        // A Microsoft driver name quotes "}" as "}}" in a braced value; FreeTDS, standing in for
        // that driver under Wine, does not read it back.
        GTEST_SKIP() << "FreeTDS stands in for " << platform::odbc::kDefaultDriver;
    }
    // These connections are not recorded and only log in, so neither sent_ nor the log slices of
    // later tests change.
    auto connection = client_.NewConnection();
    EXPECT_TRUE(connection->Open(BuildConnectionString(emulator_->ServerValue(), "Orders",
                                                       kQuotedUser, kQuotedPassword, false)));
    connection->Close();
    auto wrong = client_.NewConnection();
    // A wrong password must fail, which shows the quoted password was actually checked rather than
    // any value being accepted.
    EXPECT_FALSE(wrong->Open(
        BuildConnectionString(emulator_->ServerValue(), "Orders", kQuotedUser, "p", false)));
}

// LogonWindowLogic::Ok needs a view for status text and a wait cursor; this one discards both.
class NoView final : public LogonView {
public:
    void ShowStatus(std::string_view) override {}
    void SetWaitCursor(bool) override {}
};

TEST_P(CatalogDatabaseTest, ConnectWindowProvesTheLogonAndSavesItOnce) {
    TempDir dir;
    // The settings and the data files live in a temporary directory, so each run starts with no
    // saved logon and no stored connections.
    platform::store::SettingsFileStore store(dir.path() / "config");
    settings::RegistrySettings settings(store);
    quillon::testing::RecordingMessageBox messages;
    settings::DataFiles files(dir.path(), std::string(settings::kFileOwnerPassword), messages);
    std::string connectionString;
    NoView view;
    // Opens the connections file, reads it by its unique key and closes it again, so each call
    // sees what is stored at that moment.
    const auto saved = [&] {
        files.DBConnections.Open();
        auto records = files.DBConnections.Browse(settings::ConnectionKey::KeyUnique);
        files.DBConnections.Close();
        return records;
    };
    {
        LogonWindowLogic window(settings, settings::kRegistryKey, connectionString,
                                files.DBConnections, messages, client_);
        window.Open();
        window.logon = logon_;
        // SAVECONNECTION 1 asks for a record to be stored, but only once the logon has been
        // proven.
        window.logon.SAVECONNECTION = 1;
        window.password = password_ + "-wrong";
        EXPECT_FALSE(window.Ok(view)) << "a wrong password passed the test";
        // The failed logon shows exactly one message box.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Can not connect to server !!!");
        EXPECT_EQ(window.password, password_ + "-wrong") << "the entries stay for a correction";
        EXPECT_TRUE(saved().empty()) << "a failed test stored a saved connection";

        window.password = password_;
        EXPECT_TRUE(window.Ok(view));
        // The successful Ok adds no second message.
        EXPECT_EQ(messages.messages.size(), 1u);
    }
    {
        // The same names in other letter case update the record instead of adding one.
        LogonWindowLogic window(settings, settings::kRegistryKey, connectionString,
                                files.DBConnections, messages, client_);
        window.Open();
        // A second window's Open reads the last logon back from the settings store.
        EXPECT_EQ(window.logon.SERVER, logon_.SERVER) << "the last logon is read back";
        // Converted through unsigned char, because std::toupper on a negative char is undefined.
        for (char& c : window.logon.DATABASE) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        window.password = password_;
        EXPECT_TRUE(window.Ok(view)) << "database names ignore letter case on the server too";
    }
    const auto records = saved();
    // Both successful logons leave one record, which keeps the database name as first written and
    // the right password.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].DATABASE, logon_.DATABASE);
    EXPECT_EQ(records[0].PWD, password_);
}

}  // namespace
}  // namespace quillon::db
