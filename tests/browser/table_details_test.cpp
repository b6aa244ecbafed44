// The table details: the fields with their type texts, the constraints, indexes and relations
// trees, the detail switch and the keys of the trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/record_printers.h"
#include "browser/table_details.h"
#include "browser/tree_keys.h"
#include "support/fake_catalog_database.h"

namespace quillon::browser {
namespace {

using testing::FakeServer;

// A tree row as the tests compare it.
struct TreeRow {
    // The text the tree shows for the row, taken from whichever field the record type keeps it in.
    std::string text;
    int icon;
    // The sign of the level is the open state and its size is the depth, as the tree-key cases
    // show: -1 is a closed top row, 1 is the same row opened, and 2 is a row one level down.
    std::int32_t level;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of rows field by field.
    bool operator==(const TreeRow&) const = default;
};

// googletest finds this overload by argument-dependent lookup and uses it to print mismatched rows
// readably.
void PrintTo(const TreeRow& row, std::ostream* out) {
    *out << "{" << row.text << ", " << row.icon << ", " << row.level << "}";
}

// Flattens a loaded queue into TreeRows in queue order. The member pointer picks the text field,
// NAME for constraints and DESCRIPTION for indexes and relations. ICON and LEVEL are read under
// those names from every record type used here.
template <class Record, class Text>
std::vector<TreeRow> Tree(const Queue<Record>& queue, Text Record::*text) {
    std::vector<TreeRow> rows;
    for (const Record& row : queue.records()) {
        // TreeRow::icon is an int, so ICON is cast to match it.
        rows.push_back({row.*text, static_cast<int>(row.ICON), row.LEVEL});
    }
    return rows;
}

// SetUp builds each test a fresh catalog. Some tests edit catalog_ after SetUp has run and expect
// the loaders to see those edits.
class TableDetailsTest : public ::testing::Test {
protected:
    // The Customers/Orders example with a sales.Customers beside dbo.Customers.
    void SetUp() override {
        // Each column is schema, table, column name, type name and length. The two Customers
        // tables, in dbo and sales, are what the schema test tells apart.
        catalog_.columns = {
            {"dbo", "Orders", "OrderID", "int", 0},
            {"dbo", "Orders", "Status", "char", 1},
            {"dbo", "Customers", "CustomerID", "int", 0},
            {"sales", "Customers", "ProspectID", "int", 0},
        };
        // CK_Orders_Status lets the constraints test show that a CHECK constraint is left out of
        // the tree.
        catalog_.constraints = {
            {"dbo", "Orders", "PK_Orders", "PRIMARY KEY", {"OrderID"}},
            {"dbo", "Orders", "CK_Orders_Status", "CHECK", {"Status"}},
            {"dbo", "Orders", "FK_Orders_Customers", "FOREIGN KEY", {"BuyerID"}},
            {"dbo", "Orders", "UQ_Orders_Number", "UNIQUE", {"Year", "Number"}},
            {"dbo", "Customers", "PK_Customers", "PRIMARY KEY", {"CustomerID"}},
            // Constraint names are unique per schema only.
            {"sales", "Customers", "PK_Customers", "PRIMARY KEY", {"ProspectID"}},
        };
        // Each index is schema, table, name, owning object id (20 is Orders and 10 is
        // dbo.Customers, as in objectNames), index id, and key columns with a descending flag.
        // OrderDate is the only descending key.
        catalog_.indexes = {
            {"dbo",
             "Orders",
             "IX_Orders_Buyer_Date",
             20,
             2,
             {{"BuyerID", false}, {"OrderDate", true}}},
            {"dbo", "Orders", "IX_Orders_Status", 20, 3, {{"Status", false}}},
            {"dbo", "Customers", "IX_Customers_Name", 10, 2, {{"CompanyName", false}}},
            {"sales", "Customers", "IX_SalesCustomers_Manager", 60, 2, {{"ManagerID", false}}},
        };
        // Orders.BuyerID refers to the key PK_Customers on Customers.CustomerID.
        catalog_.references = {{30, 20, 10, 1, {2}, {1}}};
        // References hold only ids, and these maps name them: objects by id, indexes by (object
        // id, index id), columns by (object id, column id). The relation texts the tests expect
        // are built from these names.
        catalog_.objectNames = {{10, "Customers"}, {20, "Orders"}, {30, "FK_Orders_Customers"}};
        catalog_.indexNames = {{{10, 1}, "PK_Customers"}};
        catalog_.columnNames = {{{10, 1}, "CustomerID"}, {{20, 2}, "BuyerID"}};
        // Serve connects the catalog to server_, so it comes after the catalog is filled.
        catalog_.Serve(server_);
    }

    testing::FakeCatalog catalog_;
    // server_ is declared before context_ because members are initialised in declaration order,
    // and context_'s initialiser takes server_.
    FakeServer server_;
    std::unique_ptr<db::ConnectionContext> context_ = testing::FakeContext(server_);
    db::NoYield yield_;
};

// One column case: the type name, the stored length, and the type text the loader should show.
struct TypeCase {
    const char* type;
    std::int32_t length;
    const char* expected;
};

// Only varchar, nchar, nvarchar and char get "(length)". They are matched regardless of case, and
// the length is shown as stored, so -1 stays -1. Every other type shows its bare name, whatever
// its length.
TEST_F(TableDetailsTest, TypeTextShowsTheLengthOfTheFourCharacterTypesOnly) {
    const TypeCase cases[] = {
        {"varchar", 50, "varchar(50)"},
        {"nchar", 10, "nchar(10)"},  // characters, whatever their width in bytes
        {"nvarchar", -1, "nvarchar(-1)"},
        {"char", 2, "char(2)"},
        {"NVARCHAR", 20, "NVARCHAR(20)"},  // as the server writes it
        {"int", 0, "int"},
        {"decimal", 0, "decimal"},
        {"varbinary", 100, "varbinary"},
        {"text", 2147483647, "text"},
        {"ntext", 1073741823, "ntext"},
    };
    // Clearing first leaves only the table Everything. Each column is named after its own type, so
    // a row points back to its case.
    catalog_.columns.clear();
    for (const auto& c : cases) {
        catalog_.columns.push_back({"dbo", "Everything", c.type, c.type, c.length});
    }
    Queue<ColumnDetailRow> fields;
    LoadTableColumns(context_.get(), "Everything", "dbo", fields, yield_);
    std::vector<std::string> shown;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        expected.push_back(c.expected);
    }
    // The shown order must equal the case order, so the loader keeps catalog order.
    for (const ColumnDetailRow& field : fields.records()) {
        shown.push_back(field.TYPE);
    }
    EXPECT_EQ(shown, expected);
    // At is 1-based, so At(2) is the second case, nchar. Its third field, 2, is its ordinal
    // position, counted from 1 in catalog order.
    EXPECT_EQ(*fields.At(2), (ColumnDetailRow{"nchar", "nchar(10)", 2, "Everything", "dbo"}));
}

TEST_F(TableDetailsTest, ConstraintsAreKeysOnlyEachClosedOverItsColumns) {
    Queue<ConstraintDetailRow> constraints;
    LoadConstraints(context_.get(), "Orders", "dbo", constraints, yield_);
    // Only key constraints appear; the CHECK constraint of Orders is dropped. Each key is a closed
    // top row (-1) titled "name (type)" with its columns as level-2 rows beneath it, in the
    // constraint's column order. The foreign key lists its own referencing column, BuyerID.
    const std::vector<TreeRow> expected = {
        {"PK_Orders (PRIMARY KEY)", constraint_icon::kPrimaryKey, -1},
        {"OrderID", constraint_icon::kColumn, 2},
        {"FK_Orders_Customers (FOREIGN KEY)", constraint_icon::kForeignKey, -1},
        {"BuyerID", constraint_icon::kColumn, 2},
        {"UQ_Orders_Number (UNIQUE)", constraint_icon::kUnique, -1},
        {"Year", constraint_icon::kColumn, 2},
        {"Number", constraint_icon::kColumn, 2},
    };
    EXPECT_EQ(Tree(constraints, &ConstraintDetailRow::NAME), expected);
}

TEST_F(TableDetailsTest, IndexesClosedOverTheirKeysWithTheDescendingOnesMarked) {
    Queue<IndexDetailRow> indexes;
    LoadIndexes(context_.get(), "Orders", "dbo", indexes, yield_);
    // Each index is a closed top row with its keys as level-2 rows in key order, and a descending
    // key gets " (DESCENDING)". The dbo.Customers and sales indexes stay out because the loader is
    // asked for dbo.Orders.
    const std::vector<TreeRow> expected = {
        {"IX_Orders_Buyer_Date", index_icon::kIndex, -1},
        {"BuyerID", index_icon::kKeyColumn, 2},
        {"OrderDate (DESCENDING)", index_icon::kKeyColumn, 2},
        {"IX_Orders_Status", index_icon::kIndex, -1},
        {"Status", index_icon::kKeyColumn, 2},
    };
    EXPECT_EQ(Tree(indexes, &IndexDetailRow::DESCRIPTION), expected);
    // The index row carries object id 20, index id 2 and key number 0. Each key row carries its
    // 1-based key position, so OrderDate, the second key, has 2.
    EXPECT_EQ(*indexes.At(1), (IndexDetailRow{"IX_Orders_Buyer_Date", 1, -1, 20, 2, 0}));
    EXPECT_EQ(*indexes.At(3), (IndexDetailRow{"OrderDate (DESCENDING)", 2, 2, 20, 2, 2}));
}

struct RelationsCase {
    const char* what;
    std::int32_t tableId;
    std::vector<TreeRow> expected;
};

TEST_F(TableDetailsTest, RelationsNameTheReferencedSideFirstInBothDirections) {
    // Both sides of one reference give the same key text, with the referenced table and key first.
    // From Orders (20) the arrow is "<<->" under the referenced table Customers. From Customers
    // (10) it is "<->>" under the referencing table Orders. The levels are -1 for the closed table
    // row, -2 for the closed key row and 3 for each column pair.
    const RelationsCase cases[] = {
        {"Orders holds the foreign key",
         20,
         {{"Customers", relation_icon::kReferencedTable, -1},
          {"Customers.PK_Customers <<-> Orders.FK_Orders_Customers", relation_icon::kForeignKey,
           -2},
          {"CustomerID - BuyerID", relation_icon::kColumnPair, 3}}},
        {"Orders refers to Customers",
         10,
         {{"Orders", relation_icon::kReferencingTable, -1},
          {"Customers.PK_Customers <->> Orders.FK_Orders_Customers", relation_icon::kForeignKey,
           -2},
          {"CustomerID - BuyerID", relation_icon::kColumnPair, 3}}},
    };
    for (const auto& c : cases) {
        Queue<RelationDetailRow> relations;
        // kept receives the loader's relation rows beside the tree; this test does not inspect
        // them.
        std::vector<db::RelationRow> kept;
        // Relations are looked up by object id, not by name and schema.
        LoadRelations(context_.get(), c.tableId, relations, kept, yield_);
        EXPECT_EQ(Tree(relations, &RelationDetailRow::DESCRIPTION), c.expected) << c.what;
    }
}

TEST_F(TableDetailsTest, EveryColumnPairOfAKeyIsListedInOrder) {
    // OrderLines (40) refers to Orders (20) by two columns.
    catalog_.references = {{50, 40, 20, 1, {1, 2}, {1, 3}}};
    catalog_.objectNames = {{20, "Orders"}, {40, "OrderLines"}, {50, "FK_OrderLines_Orders"}};
    catalog_.indexNames = {{{20, 1}, "PK_Orders"}};
    catalog_.columnNames = {
        {{40, 1}, "OrderID"}, {{40, 2}, "OrderYear"}, {{20, 1}, "OrderID"}, {{20, 3}, "Year"}};
    Queue<RelationDetailRow> relations;
    std::vector<db::RelationRow> kept;
    // Pairs read "referenced - referencing" position by position. Referenced ids {1, 3} of Orders
    // give OrderID and Year, and referencing ids {1, 2} of OrderLines give OrderID and OrderYear,
    // so the second pair is "Year - OrderYear".
    LoadRelations(context_.get(), 40, relations, kept, yield_);
    EXPECT_EQ(Tree(relations, &RelationDetailRow::DESCRIPTION),
              (std::vector<TreeRow>{
                  {"Orders", relation_icon::kReferencedTable, -1},
                  {"Orders.PK_Orders <<-> OrderLines.FK_OrderLines_Orders",
                   relation_icon::kForeignKey, -2},
                  {"OrderID - OrderID", relation_icon::kColumnPair, 3},
                  {"Year - OrderYear", relation_icon::kColumnPair, 3},
              }));
}

// Same-named tables of two schemas keep their own details.
TEST_F(TableDetailsTest, EveryLoaderAsksForTheObjectsOwnSchema) {
    DetailQueues details;
    // The table name alone matches both Customers tables. Passing "sales" must keep out dbo's
    // CustomerID column, its PK_Customers column and IX_Customers_Name.
    LoadTableColumns(context_.get(), "Customers", "sales", details.TABLE_COLUMNS, yield_);
    LoadConstraints(context_.get(), "Customers", "sales", details.CONSTRAINTS, yield_);
    LoadIndexes(context_.get(), "Customers", "sales", details.TABLE_INDEXES, yield_);
    EXPECT_EQ(details.TABLE_COLUMNS.records(),
              (std::vector<ColumnDetailRow>{{"ProspectID", "int", 1, "Customers", "sales"}}));
    EXPECT_EQ(Tree(details.CONSTRAINTS, &ConstraintDetailRow::NAME),
              (std::vector<TreeRow>{{"PK_Customers (PRIMARY KEY)", 1, -1}, {"ProspectID", 5, 2}}));
    EXPECT_EQ(Tree(details.TABLE_INDEXES, &IndexDetailRow::DESCRIPTION),
              (std::vector<TreeRow>{{"IX_SalesCustomers_Manager", 1, -1}, {"ManagerID", 2, 2}}));
}

// A null pointer and a default-constructed context are the two no-connection cases. Every queue
// and the kept relations vector start with a stale row, so the check proves the loaders clear them
// rather than merely add nothing.
TEST_F(TableDetailsTest, WithoutAConnectionEveryLoaderEmptiesItsQueue) {
    db::ConnectionContext closed;
    // The cast gives the braced list a single element type; a bare nullptr beside &closed could
    // not be deduced.
    for (const db::ConnectionContext* context :
         {static_cast<db::ConnectionContext*>(nullptr), &closed}) {
        DetailQueues details;
        details.TABLE_COLUMNS.Append({"stale", "int", 1, "Orders", "dbo"});
        details.CONSTRAINTS.Append({"stale", 1, -1});
        details.TABLE_INDEXES.Append({"stale", 1, -1, 20, 2, 0});
        details.TABLE_RELAT.Append({"stale", 1, -1});
        LoadTableColumns(context, "Orders", "dbo", details.TABLE_COLUMNS, yield_);
        LoadConstraints(context, "Orders", "dbo", details.CONSTRAINTS, yield_);
        LoadIndexes(context, "Orders", "dbo", details.TABLE_INDEXES, yield_);
        details.RELATIONS.emplace_back();
        LoadRelations(context, 20, details.TABLE_RELAT, details.RELATIONS, yield_);
        EXPECT_TRUE(details.TABLE_COLUMNS.IsEmpty() && details.CONSTRAINTS.IsEmpty() &&
                    details.TABLE_INDEXES.IsEmpty() && details.TABLE_RELAT.IsEmpty() &&
                    details.RELATIONS.empty());
    }
}

// ---- the detail switch ----

struct SwitchCase {
    std::uint8_t kind;
    std::string_view page;
    const char* firstRow;  // of the tree that was loaded; nullptr: no tree loaded
};

// Kinds 0 and 5 are outside the known kinds: they return an empty page and load nothing. The
// fields kind returns its page without loading a tree, and no kind fills TABLE_COLUMNS.
TEST_F(TableDetailsTest, DetailSwitchLoadsTheChosenTreeOfTheCurrentObject) {
    const SwitchCase cases[] = {
        {kFieldsDetail, kFieldsPage, nullptr},
        {kConstraintsDetail, kConstraintsPage, "PK_Orders (PRIMARY KEY)"},
        {kIndexesDetail, kIndexesPage, "IX_Orders_Buyer_Date"},
        {kRelationsDetail, kRelationsPage, "Customers"},  // by the object's id
        {0, "", nullptr},
        {5, "", nullptr},
    };
    ObjectRow orders;
    orders.OBJECT_NAME = "Orders";
    orders.OBJECT_SCHEMA = "dbo";
    orders.OBJECT_ID = 20;
    for (const auto& c : cases) {
        DetailQueues details;
        EXPECT_EQ(SwitchDetails(context_.get(), c.kind, &orders, details, yield_), c.page)
            << int(c.kind);
        std::vector<std::string> firsts;
        // Gathers the first row of every non-empty tree. The check below then demands that only
        // the chosen tree was loaded.
        for (const std::string* first :
             {details.CONSTRAINTS.IsEmpty() ? nullptr : &details.CONSTRAINTS.At(1)->NAME,
              details.TABLE_INDEXES.IsEmpty() ? nullptr : &details.TABLE_INDEXES.At(1)->DESCRIPTION,
              details.TABLE_RELAT.IsEmpty() ? nullptr : &details.TABLE_RELAT.At(1)->DESCRIPTION}) {
            if (first != nullptr) {
                firsts.push_back(*first);
            }
        }
        EXPECT_EQ(firsts,
                  c.firstRow ? std::vector<std::string>{c.firstRow} : std::vector<std::string>{})
            << int(c.kind);
        EXPECT_TRUE(details.TABLE_COLUMNS.IsEmpty()) << "the new selection loads the fields";
    }

    // With no current object, the relations kind still returns its page but empties a tree that
    // was already showing.
    DetailQueues details;
    details.TABLE_RELAT.Append({"Customers", 1, -1});
    EXPECT_EQ(SwitchDetails(context_.get(), kRelationsDetail, nullptr, details, yield_),
              kRelationsPage);
    EXPECT_TRUE(details.TABLE_RELAT.IsEmpty()) << "no current object: an empty tree";
}

// ---- keys of the trees ----

struct TreeKeyCase {
    const char* what;
    std::vector<std::int32_t> levels;
    // A 1-based row number, with 0 for no selection. expectedSelected is what HandleTreeKey must
    // return.
    int selected;
    int key;
    std::vector<std::int32_t> expectedLevels;
    int expectedSelected;
};

TEST(HandleTreeKey, OpensClosesAndMovesToTheParent) {
    using namespace tree_key;
    // A constraint open over one column, a closed one over one column, an open leaf at the top.
    const std::vector<std::int32_t> tree = {1, 2, -1, 2, 1};
    // Right, keypad + and Ctrl+Right turn a negative level positive. Left, keypad - and Ctrl+Left
    // close an open row only when the next row is deeper. Left on a deeper row with nothing to
    // close moves to the nearest earlier row of smaller depth and closes it: row 4 at level 3
    // closes row 2 to -2 and leaves the table row alone. Keys outside the tree set, selection 0
    // and an empty tree change nothing.
    const TreeKeyCase cases[] = {
        {"Left closes an open row", tree, 1, kLeft, {-1, 2, -1, 2, 1}, 1},
        {"Left on a closed row does nothing", tree, 3, kLeft, tree, 3},
        {"Left on a child closes the parent and moves there", tree, 2, kLeft, {-1, 2, -1, 2, 1}, 1},
        {"Left on an open top row without children", tree, 5, kLeft, tree, 5},
        {"Right opens a closed row", tree, 3, kRight, {1, 2, 1, 2, 1}, 3},
        {"keypad + opens", tree, 3, kKeypadPlus, {1, 2, 1, 2, 1}, 3},
        {"Ctrl+Right opens", tree, 3, kCtrlRight, {1, 2, 1, 2, 1}, 3},
        {"Right on an open row does nothing", tree, 1, kRight, tree, 1},
        {"Right on a leaf does nothing", tree, 2, kRight, tree, 2},
        {"keypad - closes an open row", tree, 1, kKeypadMinus, {-1, 2, -1, 2, 1}, 1},
        {"Ctrl+Left closes an open row", tree, 1, kCtrlLeft, {-1, 2, -1, 2, 1}, 1},
        {"keypad - on a child does not go to the parent", tree, 2, kKeypadMinus, tree, 2},
        {"keypad - on a row without children", tree, 5, kKeypadMinus, tree, 5},
        {"the last row has no next row", {1}, 1, kKeypadMinus, {1}, 1},
        {"a key of no tree", tree, 3, vk::kReturn, tree, 3},
        {"no row selected", tree, 0, kRight, tree, 0},
        {"an empty tree", {}, 1, kLeft, {}, 1},
        {"Left on a pair closes its key row, not the table",
         {1, 2, 3, 3},
         4,
         kLeft,
         {1, -2, 3, 3},
         2},
    };
    for (const auto& c : cases) {
        Queue<RelationDetailRow> queue;
        // The cases differ only in their levels; text and icon are the same for every row.
        for (const std::int32_t level : c.levels) {
            queue.Append({"row", 1, level});
        }
        db::NoYield yield;
        EXPECT_EQ(HandleTreeKey(queue, c.selected, c.key, yield), c.expectedSelected) << c.what;
        std::vector<std::int32_t> levels;
        for (const RelationDetailRow& row : queue.records()) {
            levels.push_back(row.LEVEL);
        }
        EXPECT_EQ(levels, c.expectedLevels) << c.what;
    }
}

// The same key handling applies to constraint and index queues. These rows start open (level 1),
// unlike the closed rows the loaders give, so Left on the child has a parent to close.
TEST(HandleTreeKey, WorksOnEveryTreeQueue) {
    Queue<ConstraintDetailRow> constraints;
    constraints.Append({"PK_Orders (PRIMARY KEY)", 1, 1});
    constraints.Append({"OrderID", 5, 2});
    Queue<IndexDetailRow> indexes;
    indexes.Append({"IX_Orders_Status", 1, 1, 20, 3, 0});
    indexes.Append({"Status", 2, 2, 20, 3, 1});
    db::NoYield yield;
    EXPECT_EQ(HandleTreeKey(constraints, 2, tree_key::kLeft, yield), 1);
    EXPECT_EQ(constraints.At(1)->LEVEL, -1);
    EXPECT_EQ(HandleTreeKey(indexes, 2, tree_key::kLeft, yield), 1);
    EXPECT_EQ(indexes.At(1)->LEVEL, -1);
}

}  // namespace
}  // namespace quillon::browser
