// The catalog loads of the main window against the questions they replace: the object list and
// the constraints, indexes and relations of every table give the same records, in the same
// order, as one question per table, constraint, index, key column and name did, at a fixed cost
// in requests. Through the real client stack against catalog-server serving samples/orders.sql
// and tests/db/catalog_fixture.sql, a generated catalog of 10,000 tables, and a real SQL Server
// when QUILLON_TEST_MSSQL (samples/orders.sql) or QUILLON_TEST_MSSQL_FIXTURE (the fixture) holds
// a connection string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "db/catalog_loads.h"
#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "support/catalog_server_process.h"
#include "support/per_row_catalog.h"
#include "support/recording_connection.h"

namespace quillon::db {
namespace {

using testing::CatalogServerProcess;
using testing::RecordingConnection;

// A record as one line, every labelled field with its value, so that a difference shows where.
template <class Record>
std::string RecordText(Record record) {
    std::string text;
    for (const auto& field : Record::Fields()) {
        text += std::string(field.label) + "=";
        std::visit(
            [&](auto* value) {
                if constexpr (std::is_same_v<std::remove_pointer_t<decltype(value)>, std::string>) {
                    text += *value;
                } else {
                    text += std::to_string(*value);
                }
            },
            field.target(record, field.slot));
        text += "; ";
    }
    return text;
}

std::vector<std::string> Lines(const std::vector<TableRow>& tables) {
    std::vector<std::string> lines;
    for (const TableRow& table : tables) {
        lines.push_back(RecordText(table));
    }
    return lines;
}

std::vector<std::string> Lines(const std::vector<ConstraintWithColumns>& constraints) {
    std::vector<std::string> lines;
    for (const ConstraintWithColumns& entry : constraints) {
        lines.push_back(RecordText(entry.constraint));
        for (const ConstraintColumnRow& column : entry.columns) {
            lines.push_back("  " + RecordText(column));
        }
    }
    return lines;
}

std::vector<std::string> Lines(const std::vector<IndexWithKeys>& indexes) {
    std::vector<std::string> lines;
    for (const IndexWithKeys& entry : indexes) {
        lines.push_back(RecordText(entry.index));
        for (const IndexKey& key : entry.keys) {
            lines.push_back("  " + RecordText(key.key) + (key.descending ? "DESCENDING" : ""));
        }
    }
    return lines;
}

std::vector<std::string> Lines(const std::vector<RelationRow>& relations) {
    std::vector<std::string> lines;
    for (const RelationRow& relation : relations) {
        lines.push_back(RecordText(relation));
    }
    return lines;
}

// A connection that notes what it sends, to a catalog-server (whose request log then counts
// too) or to a real server.
class Peer {
public:
    Peer(const std::string& connectionString, const CatalogServerProcess* server)
        : server_(server), earlier_(sentTo_[server != nullptr ? server->pid() : 0]) {
        auto connection = std::make_unique<RecordingConnection>(client_.NewConnection(), sent);
        opened = connection->Open(connectionString);
        context.CONN = std::move(connection);
    }
    ~Peer() {
        context.CONN->Close();
        sentTo_[server_ != nullptr ? server_->pid() : 0] += sent.size();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The requests `load` sends, as the client counts them; the server's log must have
    // received exactly as many.
    template <class Load>
    std::size_t Requests(Load load) {
        const std::size_t before = sent.size();
        if (server_ != nullptr) {
            server_->QueryTexts(earlier_ + before);  // everything before has been logged
        }
        load();
        const std::size_t requests = sent.size() - before;
        if (server_ != nullptr) {
            EXPECT_EQ(server_->QueryTexts(earlier_ + sent.size()).size() - (earlier_ + before),
                      requests)
                << "the server's log counts other requests than the client";
        }
        return requests;
    }

    std::vector<std::string> sent;
    ConnectionContext context;
    bool opened = false;

private:
    // The requests earlier connections of this process sent to each server: its log holds them.
    static inline std::map<pid_t, std::size_t> sentTo_;

    platform::odbc::OdbcClient client_;
    const CatalogServerProcess* server_;
    std::size_t earlier_;
};

// Each load compared with its one-question-per-row reference, for one table: equal lines, and
// at most two requests for the load.
void ExpectTreesAsPerRow(Peer& peer, const TableRow& table) {
    SCOPED_TRACE(table.TABLE_SCHEMA + "." + table.TABLE_NAME);
    const ConnectionContext* context = &peer.context;
    std::vector<ConstraintWithColumns> constraints;
    std::vector<ConstraintWithColumns> constraintsPerRow;
    EXPECT_LE(peer.Requests([&] {
        LoadConstraintTree(context, table.TABLE_NAME, table.TABLE_SCHEMA, constraints);
    }),
              2u);
    testing::per_row::LoadConstraintTree(context, table.TABLE_NAME, table.TABLE_SCHEMA,
                                         constraintsPerRow);
    EXPECT_EQ(Lines(constraints), Lines(constraintsPerRow)) << "constraints";

    std::vector<IndexWithKeys> indexes;
    std::vector<IndexWithKeys> indexesPerRow;
    EXPECT_LE(peer.Requests(
                  [&] { LoadIndexTree(context, table.TABLE_NAME, table.TABLE_SCHEMA, indexes); }),
              2u);
    testing::per_row::LoadIndexTree(context, table.TABLE_NAME, table.TABLE_SCHEMA, indexesPerRow);
    EXPECT_EQ(Lines(indexes), Lines(indexesPerRow)) << "indexes";

    std::vector<RelationRow> relations;
    std::vector<RelationRow> relationsPerRow;
    EXPECT_LE(peer.Requests([&] { LoadRelationsWithNames(context, table.TABLE_ID, relations); }),
              2u);
    testing::per_row::LoadRelationsWithNames(context, table.TABLE_ID, relationsPerRow);
    EXPECT_EQ(Lines(relations), Lines(relationsPerRow)) << "relations";
}

// ---- the sample and the fixture, on the emulator and on a real server ----

struct Database {
    bool realServer;
    const char* name;  // the emulator's database; the real server's variable
};

void PrintTo(const Database& database, std::ostream* out) {
    *out << (database.realServer ? "SQL Server " : "catalog-server ") << database.name;
}

class CatalogLoadsTest : public ::testing::TestWithParam<Database> {
protected:
    void SetUp() override {
        std::string connectionString;
        if (GetParam().realServer) {
            const char* named = std::getenv(GetParam().name);
            if (named == nullptr || *named == '\0') {
                GTEST_SKIP() << GetParam().name
                             << " is not set: no real SQL Server to test against";
            }
            connectionString = named;
        } else {
            std::string error;
            server_ = CatalogServerProcess::SharedOrders(
                {"--database", "Fixture", "--script",
                 (CatalogServerProcess::SourceDir() / "tests/db/catalog_fixture.sql").string()},
                error);
            ASSERT_NE(server_, nullptr) << error;
            connectionString = BuildConnectionString(server_->ServerValue(), GetParam().name,
                                                     "demo", "demo", false);
        }
        peer_ = std::make_unique<Peer>(connectionString, server_);
        ASSERT_TRUE(peer_->opened) << connectionString;
    }

    // The user tables and views of the object list.
    std::vector<TableRow> UserObjects() {
        std::vector<TableRow> tables;
        LoadTablesAndViews(&peer_->context, tables);
        std::erase_if(tables, [](const TableRow& t) { return t.TABLE_ID < 0; });
        return tables;
    }

    const TableRow& Find(const std::vector<TableRow>& tables, std::string_view schema,
                         std::string_view name) {
        const auto found = std::ranges::find_if(tables, [&](const TableRow& t) {
            return t.TABLE_SCHEMA == schema && t.TABLE_NAME == name;
        });
        if (found == tables.end()) {
            ADD_FAILURE() << schema << "." << name << " is not listed";
            static const TableRow none;
            return none;
        }
        return *found;
    }

    CatalogServerProcess* server_ = nullptr;
    std::unique_ptr<Peer> peer_;
};

INSTANTIATE_TEST_SUITE_P(Peers, CatalogLoadsTest,
                         ::testing::Values(Database{false, "Orders"}, Database{false, "Fixture"},
                                           Database{true, "QUILLON_TEST_MSSQL"},
                                           Database{true, "QUILLON_TEST_MSSQL_FIXTURE"}),
                         [](const auto& info) {
                             return std::string(info.param.realServer ? "SqlServer" : "Emulator") +
                                    (std::string(info.param.name).ends_with("FIXTURE") ||
                                             std::string(info.param.name) == "Fixture"
                                         ? "Fixture"
                                         : "Orders");
                         });

TEST_P(CatalogLoadsTest, ObjectListIsTheTablesRowsetWithItsIdsInOneRequest) {
    std::vector<TableRow> tables;
    EXPECT_LE(peer_->Requests([&] { LoadTablesAndViews(&peer_->context, tables); }), 2u);
    std::vector<TableRow> perRow;
    testing::per_row::LoadTablesAndViews(&peer_->context, perRow);
    ASSERT_FALSE(perRow.empty());
    EXPECT_EQ(Lines(tables), Lines(perRow));
    EXPECT_TRUE(std::ranges::none_of(tables, [](const TableRow& t) { return t.TABLE_ID == 0; }))
        << "an object without its id";
}

TEST_P(CatalogLoadsTest, EveryTreeOfEveryTableAsPerRowInAtMostTwoRequests) {
    const std::vector<TableRow> tables = UserObjects();
    ASSERT_FALSE(tables.empty());
    for (const TableRow& table : tables) {
        ExpectTreesAsPerRow(*peer_, table);
    }
}

// What the fixture holds, so that the comparisons above compare something.
class FixtureTest : public CatalogLoadsTest {};

INSTANTIATE_TEST_SUITE_P(Peers, FixtureTest,
                         ::testing::Values(Database{false, "Fixture"},
                                           Database{true, "QUILLON_TEST_MSSQL_FIXTURE"}),
                         [](const auto& info) {
                             return std::string(info.param.realServer ? "SqlServer" : "Emulator");
                         });

TEST_P(FixtureTest, CasesTheComparisonsMeetAreThere) {
    const std::vector<TableRow> tables = UserObjects();
    const ConnectionContext* context = &peer_->context;

    // Statistics and a unique index named like a primary key stay out; a disabled and a
    // hypothetical index are indexes still; included columns come first with key number 0.
    std::vector<IndexWithKeys> indexes;
    LoadIndexTree(context, "Readings", "dbo", indexes);
    std::vector<std::string> names;
    for (const IndexWithKeys& entry : indexes) {
        names.push_back(entry.index.NAME);
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"IX_Readings_Sensor", "IX_Readings_Value",
                                               "UX_Readings_Taken", "_dta_index_Readings_Note"}));
    LoadIndexTree(context, "Staging", "dbo", indexes);
    EXPECT_TRUE(indexes.empty()) << "a heap whose one index is named like a primary key";
    LoadIndexTree(context, "Readings", "dbo", indexes);
    for (const IndexWithKeys& entry : indexes) {
        if (entry.index.NAME == "IX_Readings_Sensor") {
            ASSERT_EQ(entry.keys.size(), 4u);
            EXPECT_EQ(entry.keys[2].key.NAME, "SensorCode");
            EXPECT_FALSE(entry.keys[2].descending);
            EXPECT_EQ(entry.keys[3].key.NAME, "TakenAt");
            EXPECT_TRUE(entry.keys[3].descending);
        }
    }

    // The same key name in two schemas: each table gets its own, with its own column order.
    std::vector<ConstraintWithColumns> constraints;
    LoadConstraintTree(context, "Items", "archive", constraints);
    ASSERT_FALSE(constraints.empty());
    EXPECT_EQ(constraints[0].constraint.CONSTRAINT_NAME, "PK_Items");
    ASSERT_EQ(constraints[0].columns.size(), 2u);
    EXPECT_EQ(constraints[0].columns[0].COLUMN_NAME, "Variant");
    EXPECT_EQ(constraints[0].columns[1].COLUMN_NAME, "ItemID");

    // A two-column key that refers to its own table is held and referred to.
    std::vector<RelationRow> relations;
    LoadRelationsWithNames(context, Find(tables, "dbo", "Items").TABLE_ID, relations);
    std::vector<const RelationRow*> parent;
    for (const RelationRow& relation : relations) {
        if (relation.FKEYNAME == "FK_Items_Parent") {
            parent.push_back(&relation);
        }
    }
    ASSERT_EQ(parent.size(), 2u);
    EXPECT_EQ(parent[0]->RELATTYPE, RelationRow::kHoldsForeignKey);
    EXPECT_EQ(parent[1]->RELATTYPE, RelationRow::kIsReferenced);
    EXPECT_EQ(parent[0]->FNAME[1], "ParentVariant");
    EXPECT_EQ(parent[0]->RNAME[1], "Variant");
    EXPECT_EQ(parent[0]->RKEYNAME, "PK_Items");

    // Quotes, brackets, dots, blanks and Greek letters come back as they were written.
    for (const char* name :
         {"Quote'd \"Table\"", "Bracket]ed [Table]", "Dotted.Name.Table", "Größe Ωmega"}) {
        EXPECT_GT(Find(tables, "dbo", name).TABLE_ID, 0) << name;
    }
    LoadRelationsWithNames(context, Find(tables, "dbo", "Bracket]ed [Table]").TABLE_ID, relations);
    ASSERT_EQ(relations.size(), 1u);
    EXPECT_EQ(relations[0].RTABLENAME, "Quote'd \"Table\"");
    EXPECT_EQ(relations[0].RNAME[0], "It's");
    EXPECT_EQ(relations[0].FNAME[0], "Quote'dID");
}

// ---- a large catalog, on the emulator ----

struct Scale {
    int tables;
};

TEST(CatalogLoadsAtScale, ObjectListCostsAtMostTwoRequestsWhateverTheNumberOfTables) {
    for (const Scale scale : {Scale{10}, Scale{10000}}) {
        SCOPED_TRACE(std::to_string(scale.tables) + " tables");
        std::string error;
        auto server = CatalogServerProcess::Start(
            {"--database", "Orders", "--generate-tables", std::to_string(scale.tables)}, error);
        ASSERT_TRUE(server) << error;
        Peer peer(BuildConnectionString(server->ServerValue(), "Orders", "demo", "demo", false),
                  &*server);
        ASSERT_TRUE(peer.opened);

        std::vector<TableRow> tables;
        EXPECT_LE(peer.Requests([&] { LoadTablesAndViews(&peer.context, tables); }), 2u);
        std::vector<TableRow> perRow;
        testing::per_row::LoadTablesAndViews(&peer.context, perRow);
        EXPECT_EQ(Lines(tables), Lines(perRow));
        std::erase_if(tables, [](const TableRow& t) { return t.TABLE_ID < 0; });
        ASSERT_EQ(tables.size(), static_cast<std::size_t>(scale.tables));

        // The trees of tables at the start, in the middle and at the end of the reference
        // chains: a table referred to by others, ones that hold keys, ones with indexes.
        for (const std::size_t at : std::initializer_list<std::size_t>{
                 0, 1, 2, 5, 6, tables.size() / 2, tables.size() - 2, tables.size() - 1}) {
            if (at < tables.size()) {
                ExpectTreesAsPerRow(peer, tables[at]);
            }
        }
    }
}

}  // namespace
}  // namespace quillon::db
