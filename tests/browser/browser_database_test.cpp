// The object list and the table details through the real client stack (unixODBC, the FreeTDS
// driver, TDS on loopback) against catalog-server serving samples/orders.sql.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "browser/object_list.h"
#include "browser/object_selection.h"
#include "browser/relation_join.h"
#include "browser/table_details.h"
#include "db/catalog_queries.h"
#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::browser {
namespace {

using testing::CatalogServerProcess;

class BrowserDatabaseTest : public ::testing::Test {
protected:
    // Every test connects afresh to the shared catalog server that serves the Orders sample, as
    // user demo/demo. It then lists the tables and views into objects_, with "AS" as the alias
    // clause, ready for the tests to look objects up.
    void SetUp() override {
        std::string error;
        // The process is shared between tests; on failure it is null and error says why, and the
        // ASSERT ends the test before any use.
        CatalogServerProcess* emulator = CatalogServerProcess::SharedOrders({}, error);
        ASSERT_NE(emulator, nullptr) << error;
        auto connection = client_.NewConnection();
        const std::string connectionString =
            db::BuildConnectionString(emulator->ServerValue(), "Orders", "demo", "demo", false);
        ASSERT_TRUE(connection->Open(connectionString)) << connectionString;
        context_.CONN = std::move(connection);
        context_.defaultSchema = db::QueryDefaultSchema(&context_);  // as the connect step asks it
        ASSERT_TRUE(files_.TablesAliases.Open());
        LoadObjectList(&context_, kTablesAndViews, files_.TablesAliases, "AS", objects_, yield_);
    }

    // CONN is set only once Open has succeeded, so a SetUp that stopped early closes only the
    // alias file.
    void TearDown() override {
        files_.TablesAliases.Close();
        if (context_.CONN) {
            context_.CONN->Close();
        }
    }

    // The listed object of that schema and name; the test stops when it is not listed.
    const ObjectRow& Object(const std::string& schema, const std::string& name) {
        // On failure a static default row comes back, so callers still get a reference; its
        // OBJECT_ID is whatever a default ObjectRow holds.
        const auto& rows = objects_.records();
        const auto found = std::ranges::find_if(rows, [&](const ObjectRow& row) {
            return row.OBJECT_SCHEMA == schema && row.OBJECT_NAME == name;
        });
        if (found == rows.end()) {
            ADD_FAILURE() << schema << "." << name << " is not listed";
            static const ObjectRow none;
            return none;
        }
        return *found;
    }

    // Gives the listed object an alias, as the alias window does.
    void SetAlias(const std::string& schema, const std::string& name, const std::string& alias) {
        // The row is copied out, changed and put back at the same position, so later lookups in
        // objects_ see the alias.
        const int position = objects_.Find(&ObjectRow::OBJECT_ID, Object(schema, name).OBJECT_ID);
        ObjectRow row = *objects_.Get(position);
        row.OBJ_ALIAS = alias;
        objects_.Put(position, std::move(row));
    }

    std::vector<std::string> Joins(std::int32_t tableId, const std::string& other);

    platform::odbc::OdbcClient client_;
    db::ConnectionContext context_;
    testing::TempDir dir_;
    testing::RecordingMessageBox reporter_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), reporter_};
    db::NoYield yield_;
    Queue<ObjectRow> objects_;
};

// The DESCRIPTION of every row, in queue order.
std::vector<std::string> Texts(const Queue<RelationDetailRow>& queue) {
    std::vector<std::string> texts;
    for (const RelationDetailRow& row : queue.records()) {
        texts.push_back(row.DESCRIPTION);
    }
    return texts;
}

// The rows from the first row with that text on, as many as `count`.
std::vector<std::string> Block(const std::vector<std::string>& texts, const std::string& first,
                               std::size_t count) {
    // When first is absent, at is the end and available is 0, so an empty vector comes back. With
    // 5 texts and first at index 3, a count of 3 gives only 2 rows.
    const auto at = std::ranges::find(texts, first);
    const auto available = static_cast<std::size_t>(texts.end() - at);
    return {at, at + static_cast<std::ptrdiff_t>(std::min(count, available))};
}

TEST_F(BrowserDatabaseTest, RelationsOfOrdersAndCustomers) {
    Queue<RelationDetailRow> relations;
    std::vector<db::RelationRow> kept;
    // A relation block is the related table's name, the constraint line with its arrow, then one
    // line per column pair. From Orders the arrow reads "<<->" and from Customers "<->>", while
    // both lines name Customers first.
    LoadRelations(&context_, Object("dbo", "Orders").OBJECT_ID, relations, kept, yield_);
    EXPECT_EQ(Block(Texts(relations), "Customers", 3),
              (std::vector<std::string>{"Customers",
                                        "Customers.PK_Customers <<-> Orders.FK_Orders_Customers",
                                        "CustomerID - CustomerID"}));

    LoadRelations(&context_, Object("dbo", "Customers").OBJECT_ID, relations, kept, yield_);
    EXPECT_EQ(Block(Texts(relations), "Orders", 3),
              (std::vector<std::string>{"Orders",
                                        "Customers.PK_Customers <->> Orders.FK_Orders_Customers",
                                        "CustomerID - CustomerID"}));
}

// What Enter on each row of the relations with the table named `other` types, row by row.
std::vector<std::string> BrowserDatabaseTest::Joins(std::int32_t tableId,
                                                    const std::string& other) {
    // Positions run from 1 to Records(). A row whose LEVEL is 1 or -1 starts a related table's
    // group, and ofOther then holds for every row until the next such row. Each row of the group
    // named `other` adds the join that RelationJoin builds from objects_, or "no relation".
    Queue<RelationDetailRow> tree;
    std::vector<db::RelationRow> kept;
    LoadRelations(&context_, tableId, tree, kept, yield_);
    std::vector<std::string> joins;
    bool ofOther = false;
    for (int position = 1; position <= tree.Records(); ++position) {
        // abs, so the test does not depend on the sign of LEVEL.
        if (std::abs(tree.At(position)->LEVEL) == 1) {
            ofOther = tree.At(position)->DESCRIPTION == other;
        }
        if (ofOther) {
            const db::RelationRow* relation = RelationOfRow(tree, kept, position);
            joins.push_back(relation != nullptr ? RelationJoin(*relation, objects_, "AS", false)
                                                : "no relation");
        }
    }
    return joins;
}

// Aliases are set first, because RelationJoin reads them from objects_. A table without one, such
// as Employees, is named in full. Names outside the default schema keep their schema.
TEST_F(BrowserDatabaseTest, EveryRowOfARelationTypesItsJoin) {
    SetAlias("dbo", "Orders", "o");
    SetAlias("dbo", "Customers", "c");
    SetAlias("sales", "Customers", "sc");
    // One copy of the join per row of the group: 3 for a one-column relation (name, constraint,
    // column pair).
    const auto rows = [](std::size_t count, const std::string& join) {
        return std::vector<std::string>(count, join);
    };
    EXPECT_EQ(Joins(Object("dbo", "Orders").OBJECT_ID, "Customers"),
              rows(3, "Customers AS c ON c.CustomerID = o.CustomerID"));
    EXPECT_EQ(Joins(Object("dbo", "Customers").OBJECT_ID, "Orders"),
              rows(3, "Orders AS o ON o.CustomerID = c.CustomerID"));
    // The same-named table of the other schema has its own alias, and its schema.
    EXPECT_EQ(Joins(Object("dbo", "Customers").OBJECT_ID, "Customers"),
              rows(3, "sales.Customers AS sc ON sc.ConvertedCustomerID = c.CustomerID"));
    // Across the schemas, and within the other one, with names in brackets.
    SetAlias("sales", "Quote Notes", "qn");
    EXPECT_EQ(Joins(Object("sales", "Quote Notes").OBJECT_ID, "Employees"),
              rows(3, "Employees ON Employees.EmployeeID = qn.[Written By]"));
    EXPECT_EQ(Joins(Object("sales", "Quote Notes").OBJECT_ID, "Quotes"),
              rows(3, "sales.Quotes ON Quotes.QuoteID = qn.QuoteID"));
    EXPECT_EQ(Joins(Object("dbo", "Employees").OBJECT_ID, "Quote Notes"),
              rows(3, "sales.[Quote Notes] AS qn ON qn.[Written By] = Employees.EmployeeID"));
    // Four rows here: the relation has two column pairs, and every row types the same two-part
    // join.
    EXPECT_EQ(Joins(Object("dbo", "ShipmentItems").OBJECT_ID, "OrderLines"),
              rows(4,
                   "OrderLines ON OrderLines.OrderID = ShipmentItems.OrderID AND "
                   "OrderLines.LineNumber = ShipmentItems.LineNumber"));
    // The employee's manager, then the manager's staff.
    std::vector<std::string> employees =
        rows(3, "Employees AS Employees2 ON Employees2.EmployeeID = Employees.ManagerID");
    for (const std::string& staff :
         rows(3, "Employees AS Employees2 ON Employees2.ManagerID = Employees.EmployeeID")) {
        employees.push_back(staff);
    }
    // Both self-relations form groups named Employees, so ofOther covers all 6 rows: 3 for the
    // manager, then 3 for the staff.
    EXPECT_EQ(Joins(Object("dbo", "Employees").OBJECT_ID, "Employees"), employees);
}

struct FieldsCase {
    std::string schema;
    std::string name;
    // Each entry is "name type", in column order.
    std::vector<std::string> fields;  // name and type text
};

TEST_F(BrowserDatabaseTest, QuotedDottedAndSameNamedTablesShowTheirOwnFields) {
    // A name with a quote, a name with a dot, and a table named like one in dbo but kept in sales.
    // Each must show exactly its own columns.
    const FieldsCase cases[] = {
        {"dbo", "O'Neil", {"O'NeilID int", "Remark nvarchar(100)"}},
        {"dbo",
         "Order.Archive",
         {"ArchiveID int", "OrderID int", "ArchivedAt datetime", "Payload xml"}},
        {"sales",
         "Customers",
         {"ProspectID int", "CompanyName nvarchar(80)", "AccountManagerID int",
          "ConvertedCustomerID int", "Score tinyint"}},
    };
    for (const auto& c : cases) {
        const int position =
            objects_.Find(&ObjectRow::OBJECT_ID, Object(c.schema, c.name).OBJECT_ID);
        DetailQueues details;
        std::string definition;
        // Only TABLE_COLUMNS is checked; the definition text is filled but not used.
        NewSelection(&context_, kTablesAndViews, objects_, position, details, definition, yield_);
        std::vector<std::string> fields;
        for (const ColumnDetailRow& field : details.TABLE_COLUMNS.records()) {
            fields.push_back(field.NAME + " " + field.TYPE);
        }
        EXPECT_EQ(fields, c.fields) << c.schema << "." << c.name;
    }
}

TEST_F(BrowserDatabaseTest, IndexKeysSortedDescendingAreMarked) {
    Queue<IndexDetailRow> indexes;
    // Found by name and schema. The block is the index name, then each key column, with descending
    // keys marked.
    LoadIndexes(&context_, "Orders", "dbo", indexes, yield_);
    std::vector<std::string> texts;
    for (const IndexDetailRow& row : indexes.records()) {
        texts.push_back(row.DESCRIPTION);
    }
    EXPECT_EQ(Block(texts, "IX_Orders_Customer_Date", 3),
              (std::vector<std::string>{"IX_Orders_Customer_Date", "CustomerID",
                                        "OrderDate (DESCENDING)"}));
}

}  // namespace
}  // namespace quillon::browser
