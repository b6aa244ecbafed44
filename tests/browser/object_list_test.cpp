// The object list: row texts, loading with aliases from a real aliases file, the alias action,
// and what a new selection and the kind switch ask of the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/object_list.h"
#include "browser/object_selection.h"
#include "browser/record_printers.h"
#include "dialogs/alias_window.h"
#include "settings/globals.h"
#include "support/fake_catalog_database.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::browser {
namespace {

using testing::CatalogColumn;
using testing::CatalogTable;
using testing::FakeServer;

struct RowTextCase {
    const char* what;
    const char* name;
    const char* alias;
    const char* asClause;
    const char* expected;
};

// Trailing blanks are dropped from the name, alias and keyword before they are joined. A blank or
// empty alias gives the bare name. A blank or empty keyword puts one space between name and alias.
// The keyword keeps the case it was given in. Example: "Orders   ", "o  ", "AS  " gives "Orders AS
// o".
TEST(RowText, NameKeywordAndAlias) {
    const RowTextCase cases[] = {
        {"alias with the keyword", "Orders", "o", "AS", "Orders AS o"},
        {"keyword cleared", "Orders", "o", "", "Orders o"},
        {"keyword of blanks", "Orders", "o", "   ", "Orders o"},
        {"keyword as the user wrote it", "Orders", "o", "as", "Orders as o"},
        {"no alias", "Orders", "", "AS", "Orders"},
        {"alias of blanks is no alias", "Orders", "   ", "AS", "Orders"},
        {"trailing blanks never count", "Orders   ", "o  ", "AS  ", "Orders AS o"},
        {"names as the server spells them", "Order.Archive", "oa", "AS", "Order.Archive AS oa"},
    };
    // Each failure is labelled with its case's description, so the failing row of the table can be
    // seen.
    for (const auto& c : cases) {
        EXPECT_EQ(RowText(c.name, c.alias, c.asClause), c.expected) << c.what;
    }
}

// A row as the tests compare it: the fields that tell rows apart.
struct Listed {
    // Only these five fields are compared. The defaulted operator== lets EXPECT_EQ compare whole
    // vectors of rows, member by member.
    std::string description;
    int icon;
    std::int32_t id;
    std::string schema;
    std::string alias;
    bool operator==(const Listed&) const = default;
};

// Google Test finds this overload by argument-dependent lookup and prints a failing row's fields
// instead of its raw bytes.
void PrintTo(const Listed& row, std::ostream* out) {
    *out << "{" << row.description << ", " << row.icon << ", " << row.id << ", " << row.schema
         << ", " << row.alias << "}";
}

// Each test gets a real aliases file in a fresh temporary folder, a fake server behind a
// connection context, a yield that does nothing, and one queue that every load fills. Aliases are
// stored through the real alias window before loading, so they reach the list only through the
// file.
class ObjectListTest : public ::testing::Test {
protected:
    // Storing and loading aliases need the aliases file open, so a test stops here if it cannot be
    // opened.
    void SetUp() override { ASSERT_TRUE(files_.TablesAliases.Open()); }
    void TearDown() override { files_.TablesAliases.Close(); }

    // Stores an alias the way the alias window does; its record number.
    std::int32_t StoreAlias(const CatalogTable& table, const std::string& alias) {
        // The window takes the table as id, name, schema, catalog. CatalogTable lists catalog,
        // schema, name, type, id, so the fields are picked out by name, not by position.
        dialogs::AliasWindowLogic window(files_.TablesAliases,
                                         {table.id, table.name, table.schema, table.catalog});
        window.Open();
        window.ALIASNAME = alias;
        window.SetAlias();
        return window.result;
    }

    // The current catalog is served again before every load, so tables or procedures changed after
    // an earlier load are what the fake answers. The keyword defaults to "AS", as most tests
    // expect.
    void Load(std::uint8_t kind, const std::string& asClause = "AS") {
        catalog_.Serve(server_);
        // A load leaves only its own rows in objects_. The tests that load twice compare the whole
        // list, and a stale row is gone afterwards.
        LoadObjectList(context_.get(), kind, files_.TablesAliases, asClause, objects_, yield_);
    }

    std::vector<Listed> Rows() const {
        std::vector<Listed> rows;
        for (const ObjectRow& row : objects_.records()) {
            rows.push_back(
                {row.DESCRIPTION, row.ICON, row.OBJECT_ID, row.OBJECT_SCHEMA, row.OBJ_ALIAS});
        }
        return rows;
    }

    testing::TempDir dir_;
    testing::RecordingMessageBox reporter_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), reporter_};
    testing::FakeCatalog catalog_;
    FakeServer server_;
    std::unique_ptr<db::ConnectionContext> context_ = testing::FakeContext(server_);
    db::NoYield yield_;
    Queue<ObjectRow> objects_;
};

// Only the kinds TABLE and VIEW are kept, so system tables, system views and synonyms are dropped.
// Rows are sorted by name without regard to letter case: "Orders2" comes before "OrderSummary"
// because '2' sorts before 's'. Each row keeps its catalog id, and views get their own icon.
TEST_F(ObjectListTest, OnlyTablesAndViewsSortedByNameWithTheAliasAfterIt) {
    catalog_.tables = {
        {"Orders", "dbo", "Zeta", "TABLE", 1},
        {"Orders", "dbo", "Orders", "TABLE", 2},
        {"Orders", "sys", "sysobjects", "SYSTEM TABLE", 3},
        {"Orders", "dbo", "Orders2", "TABLE", 4},
        {"Orders", "INFORMATION_SCHEMA", "COLUMNS", "SYSTEM VIEW", 5},
        {"Orders", "dbo", "OrderSummary", "VIEW", 6},
        {"Orders", "dbo", "OrderSynonym", "SYNONYM", 7},
        {"Orders", "dbo", "countries", "TABLE", 8},
        {"Orders", "dbo", "Categories", "TABLE", 9},
    };
    // Aliases are stored before the load, and each one appears after its table's name with the
    // keyword in between.
    StoreAlias(catalog_.tables[0], "a");
    StoreAlias(catalog_.tables[1], "zz");
    Load(kTablesAndViews);

    const std::vector<Listed> expected = {
        {"Categories", kTableIcon, 9, "dbo", ""},
        {"countries", kTableIcon, 8, "dbo", ""},  // letter case does not decide
        {"Orders AS zz", kTableIcon, 2, "dbo", "zz"},
        {"Orders2", kTableIcon, 4, "dbo", ""},
        {"OrderSummary", kViewIcon, 6, "dbo", ""},
        {"Zeta AS a", kTableIcon, 1, "dbo", "a"},
    };
    EXPECT_EQ(Rows(), expected);
    // The queue counts from 1, so row 5 is the view in the sorted list above.
    const ObjectRow& view = *objects_.At(5);
    EXPECT_EQ(view.OBJECT_TYPE, "VIEW");
    EXPECT_EQ(view.OBJECT_NAME, "OrderSummary");
    EXPECT_EQ(view.OBJECT_CATALOG, "Orders");
}

// An alias counts only for the record whose id, schema, name and catalog all agree with the table.
// Any one that differs leaves the table without an alias, as the last three tables show.
TEST_F(ObjectListTest, AliasesBelongToOneTableByIdSchemaAndName) {
    catalog_.tables = {
        {"Orders", "dbo", "Customers", "TABLE", 10},
        {"Orders", "sales", "Customers", "TABLE", 20},
        // The first 20 characters agree: only the ids tell them apart in the aliases file.
        {"Orders", "dbo", "CustomerContactPreferencesEmail", "TABLE", 31},
        {"Orders", "dbo", "CustomerContactPreferencesPhone", "TABLE", 32},
        {"Orders", "dbo", "Invoices", "TABLE", 40},
        {"Orders", "dbo", "Payments", "TABLE", 50},
        {"Orders", "dbo", "Shipments", "TABLE", 60},
    };
    StoreAlias(catalog_.tables[0], "c");
    // The second Customers is in schema "sales", not the context's default schema. Its row
    // therefore ends with the separator and the schema name, after the alias.
    StoreAlias(catalog_.tables[1], "sc");
    StoreAlias(catalog_.tables[2], "cpe");
    StoreAlias(catalog_.tables[3], "cpp");
    StoreAlias(catalog_.tables[4], "");  // cleared in the alias window: a record without alias
    // Same name, schema and catalog but a different id: the alias is not used for table 50.
    StoreAlias({"Orders", "dbo", "Payments", "TABLE", 49}, "p");    // a former table of that name
    // Same id, schema and name but a different catalog: the alias is not used for Shipments here.
    StoreAlias({"Archive", "dbo", "Shipments", "TABLE", 60}, "s");  // the same in another database
    Load(kTablesAndViews);

    const std::vector<Listed> expected = {
        {"CustomerContactPreferencesEmail AS cpe", kTableIcon, 31, "dbo", "cpe"},
        {"CustomerContactPreferencesPhone AS cpp", kTableIcon, 32, "dbo", "cpp"},
        {"Customers AS c", kTableIcon, 10, "dbo", "c"},
        {"Customers AS sc \xC2\xB7 sales", kTableIcon, 20, "sales", "sc"},
        {"Invoices", kTableIcon, 40, "dbo", ""},
        {"Payments", kTableIcon, 50, "dbo", ""},
        {"Shipments", kTableIcon, 60, "dbo", ""},
    };
    EXPECT_EQ(Rows(), expected);
}

// The server may report a catalog, schema or name in other letter case than when the alias was
// given, in any script.
TEST_F(ObjectListTest, AnAliasIsFoundWhateverTheLetterCaseInAnyScript) {
    // The alias is stored under mixed-case names, and the catalog below reports the same names in
    // capitals, including Cyrillic, German and Greek letters. The alias is still found in both
    // cases.
    StoreAlias({"Продажи", "Verkäufe", "Größe", "TABLE", 1}, "g");
    StoreAlias({"Orders", "dbo", "Σάμος", "TABLE", 2}, "s");
    catalog_.tables = {
        {"ПРОДАЖИ", "VERKÄUFE", "GRÖẞE", "TABLE", 1},
        {"ORDERS", "DBO", "ΣΆΜΟΣ", "TABLE", 2},
    };
    Load(kTablesAndViews);
    const std::vector<Listed> expected = {
        // Neither schema is the login's default schema "dbo" to the letter: both are shown.
        {"GRÖẞE AS g \xC2\xB7 VERKÄUFE", kTableIcon, 1, "VERKÄUFE", "g"},
        {"ΣΆΜΟΣ AS s \xC2\xB7 DBO", kTableIcon, 2, "DBO", "s"},
    };
    EXPECT_EQ(Rows(), expected);
}

// An empty keyword from the preferences joins name and alias with a single space.
TEST_F(ObjectListTest, KeywordOfThePreferencesAndAClosedAliasesFile) {
    const CatalogTable orders{"Orders", "dbo", "Orders", "TABLE", 2};
    catalog_.tables = {orders};
    StoreAlias(orders, "o");
    Load(kTablesAndViews, "");
    EXPECT_EQ(Rows(), (std::vector<Listed>{{"Orders o", kTableIcon, 2, "dbo", "o"}}));

    // A closed aliases file makes the load fall back to plain names instead of failing.
    files_.TablesAliases.Close();
    Load(kTablesAndViews);
    EXPECT_EQ(Rows(), (std::vector<Listed>{{"Orders", kTableIcon, 2, "dbo", ""}}))
        << "a closed aliases file reads as no aliases";
    // The file is opened again, leaving it as SetUp left it for TearDown to close.
    ASSERT_TRUE(files_.TablesAliases.Open());
}

// Every procedure is listed, including one with an empty definition and a "dt_" name. They are
// sorted by name without regard to case, so "dt_helper" comes before "RecalculateOrderTotals" even
// though a lower-case 'd' sorts after 'R' by byte value.
TEST_F(ObjectListTest, ProceduresWithTheirDefinitionsNothingLeftOut) {
    catalog_.tables = {{"Orders", "dbo", "Orders", "TABLE", 2}};
    catalog_.procedures = {{"RecalculateOrderTotals", "CREATE PROCEDURE RecalculateOrderTotals"},
                           {"AssignTerritory", "CREATE PROC AssignTerritory"},
                           {"dt_helper", ""}};
    Load(kProcedures);
    // Whole rows are compared, so every field this lambda leaves at its default, such as the id
    // and the catalog, must stay at its default in the loaded rows too.
    const auto procedure = [](const char* name, const char* definition) {
        ObjectRow row;
        row.DESCRIPTION = name;
        row.ICON = kProcedureIcon;
        row.OBJECT_SCHEMA = "dbo";
        row.OBJECT_NAME = name;
        row.TYPED_TEXT = name;
        row.OBJECT_TYPE = "SP";
        row.PROC_DEF = definition;
        return row;
    };
    // The expected list has each procedure's typed text equal to its name, type "SP" and schema
    // "dbo".
    EXPECT_EQ(objects_.records(),
              (std::vector<ObjectRow>{
                  procedure("AssignTerritory", "CREATE PROC AssignTerritory"),
                  procedure("dt_helper", ""),
                  procedure("RecalculateOrderTotals", "CREATE PROCEDURE RecalculateOrderTotals"),
              }));
}

// What a row shows and what Enter types on it, for each object of a database with schemas.
struct SchemaRow {
    std::string description;
    std::string typed;
    bool operator==(const SchemaRow&) const = default;
};

void PrintTo(const SchemaRow& row, std::ostream* out) {
    *out << "{" << row.description << " | " << row.typed << "}";
}

// A row outside the login's default schema shows the separator and the schema after its text.
// Enter on it types "schema.name". Names with a blank, and "Order", are bracketed in the typed
// text only. Sorting still goes by name alone, so "Order" comes before "Order Details" and before
// "Orders".
TEST_F(ObjectListTest, RowsOutsideTheDefaultSchemaShowItAndTypeItAndStillSortByName) {
    catalog_.tables = {
        {"Orders", "dbo", "Customers", "TABLE", 10},
        {"Orders", "sales", "Customers", "TABLE", 20},
        {"Orders", "dbo", "Order Details", "TABLE", 30},
        {"Orders", "sales", "Quote Notes", "TABLE", 40},
        {"Orders", "dbo", "Orders", "TABLE", 50},
        {"Orders", "sales", "OpenQuotes", "VIEW", 60},
        {"Orders", "dbo", "Order", "TABLE", 70},
    };
    // The third field gives each procedure's schema, so one procedure lies outside "dbo".
    catalog_.procedures = {{"GetCustomerOrders", "", "dbo"}, {"AssignTerritory", "", "sales"}};
    StoreAlias(catalog_.tables[1], "sc");
    StoreAlias(catalog_.tables[2], "od");
    StoreAlias(catalog_.tables[4], "o");
    // Each row is reduced to what it shows and what Enter types.
    const auto rows = [this] {
        std::vector<SchemaRow> shown;
        for (const ObjectRow& row : objects_.records()) {
            shown.push_back({row.DESCRIPTION, row.TYPED_TEXT});
        }
        return shown;
    };

    Load(kTablesAndViews);
    EXPECT_EQ(rows(), (std::vector<SchemaRow>{
                          {"Customers", "Customers"},
                          {"Customers AS sc \xC2\xB7 sales", "sales.Customers AS sc"},
                          {"OpenQuotes \xC2\xB7 sales", "sales.OpenQuotes"},
                          {"Order", "[Order]"},  // by name: before "Order Details"
                          {"Order Details AS od", "[Order Details] AS od"},
                          {"Orders AS o", "Orders AS o"},
                          {"Quote Notes \xC2\xB7 sales", "sales.[Quote Notes]"},
                      }));
    Load(kProcedures);
    EXPECT_EQ(rows(), (std::vector<SchemaRow>{
                          {"AssignTerritory \xC2\xB7 sales", "sales.AssignTerritory"},
                          {"GetCustomerOrders", "GetCustomerOrders"},
                      }));

    // A login whose default schema is sales sees the other side qualified.
    context_->defaultSchema = "sales";
    // After the switch the "sales" rows are unqualified and the "dbo" ones carry their schema. The
    // two Customers rows now come in the opposite order.
    Load(kTablesAndViews);
    EXPECT_EQ(rows()[0], (SchemaRow{"Customers AS sc", "Customers AS sc"}));
    EXPECT_EQ(rows()[1], (SchemaRow{"Customers \xC2\xB7 dbo", "dbo.Customers"}));

    // The alias action keeps the schema in the row and in the typed text.
    const std::int32_t stored = StoreAlias(catalog_.tables[3], "qn");
    // ApplyAlias takes no connection context. It rewrites row 7 from the row's own fields, using
    // the empty keyword given here.
    ASSERT_TRUE(ApplyAlias(files_.TablesAliases, stored, "", objects_, 7));
    // Changing the default schema after the rewrite does not touch the row already shown.
    context_->defaultSchema = "dbo";
    EXPECT_EQ(rows()[6], (SchemaRow{"Quote Notes qn", "[Quote Notes] qn"}));
    // A fresh load under "dbo" qualifies the row again and keeps the alias, joined without a
    // keyword.
    Load(kTablesAndViews, "");
    EXPECT_EQ(rows()[6], (SchemaRow{"Quote Notes qn \xC2\xB7 sales", "sales.[Quote Notes] qn"}));
}

// A null context and a default-constructed one both count as no connection. For each kind, the
// stale row is removed and nothing is added.
TEST_F(ObjectListTest, WithoutAConnectionEveryLoadIsEmpty) {
    catalog_.tables = {{"Orders", "dbo", "Orders", "TABLE", 2}};
    catalog_.procedures = {{"p", "CREATE PROCEDURE p"}};
    catalog_.Serve(server_);
    db::ConnectionContext closed;  // as a failed open leaves it
    for (const db::ConnectionContext* context :
         {static_cast<db::ConnectionContext*>(nullptr), &closed}) {
        for (const std::uint8_t kind : {kTablesAndViews, kProcedures}) {
            ObjectRow stale;
            stale.DESCRIPTION = "stale";
            objects_.Append(stale);
            LoadObjectList(context, kind, files_.TablesAliases, "AS", objects_, yield_);
            EXPECT_TRUE(objects_.IsEmpty()) << "kind " << int(kind);
        }
    }
    // No query reaches the fake server at all while there is no connection.
    EXPECT_TRUE(server_.sent.empty());
}

// In the sorted list Customers is row 1 and Orders is row 2, which the indexes below rely on.
TEST_F(ObjectListTest, AliasActionRewritesTheOneRowInPlace) {
    catalog_.tables = {{"Orders", "dbo", "Customers", "TABLE", 10},
                       {"Orders", "dbo", "Orders", "TABLE", 2}};
    Load(kTablesAndViews);

    // The target carries the id, name, schema and catalog that the alias window needs for row 2.
    const auto target = AliasActionTable(kTablesAndViews, objects_, 2);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->objectId, 2);
    EXPECT_EQ(target->name, "Orders");
    EXPECT_EQ(target->schema, "dbo");
    EXPECT_EQ(target->catalog, "Orders");
    // An alias target exists only for the tables-and-views kind with a selected row.
    EXPECT_FALSE(AliasActionTable(kProcedures, objects_, 2)) << "procedures have no alias";
    EXPECT_FALSE(AliasActionTable(kTablesAndViews, objects_, 0)) << "no row selected";

    const std::int32_t stored = StoreAlias(catalog_.tables[1], "o");
    EXPECT_TRUE(ApplyAlias(files_.TablesAliases, stored, "AS", objects_, 2));
    EXPECT_EQ(Rows(), (std::vector<Listed>{{"Customers", kTableIcon, 10, "dbo", ""},
                                           {"Orders AS o", kTableIcon, 2, "dbo", "o"}}));

    // Storing an empty alias for the same table gives a record that clears the alias, and applying
    // it restores the plain name.
    const std::int32_t cleared = StoreAlias(catalog_.tables[1], "");
    EXPECT_TRUE(ApplyAlias(files_.TablesAliases, cleared, "AS", objects_, 2));
    EXPECT_EQ(objects_.At(2)->DESCRIPTION, "Orders");
    EXPECT_EQ(objects_.At(2)->OBJ_ALIAS, "");

    const ObjectRow before = *objects_.At(1);
    // A result of 0, or a record number the file does not hold, returns false and leaves the row
    // as it was.
    EXPECT_FALSE(ApplyAlias(files_.TablesAliases, 0, "AS", objects_, 1)) << "window left";
    EXPECT_FALSE(ApplyAlias(files_.TablesAliases, 999, "AS", objects_, 1)) << "no such record";
    EXPECT_EQ(*objects_.At(1), before);
}

// ---- new selection and kind switch ----

TEST_F(ObjectListTest, NewSelectionOfATableLoadsTheFieldsOfItsOwnSchema) {
    catalog_.tables = {{"Orders", "dbo", "Customers", "TABLE", 10},
                       {"Orders", "sales", "Customers", "TABLE", 20}};
    catalog_.columns = {{"dbo", "Customers", "CustomerID", "int", 0},
                        {"sales", "Customers", "ProspectID", "int", 0}};
    Load(kTablesAndViews);
    DetailQueues details;
    std::string definition = "earlier";
    // Find returns the 1-based row of the first row in schema "sales", used here as the selection.
    const int sales = objects_.Find(&ObjectRow::OBJECT_SCHEMA, std::string("sales"));

    // The fields come only from the selected row's own schema, so "dbo".Customers' CustomerID is
    // not listed.
    const SelectionAnswer answer =
        NewSelection(context_.get(), kTablesAndViews, objects_, sales, details, definition, yield_);
    EXPECT_TRUE(answer.focusObjects);
    EXPECT_TRUE(answer.postDetailSwitch) << "the detail switch loads the tree that is chosen";
    EXPECT_EQ(answer.page, "");
    EXPECT_EQ(details.TABLE_COLUMNS.records(),
              (std::vector<ColumnDetailRow>{{"ProspectID", "int", 1, "Customers", "sales"}}));
    EXPECT_EQ(definition, "earlier") << "only a procedure's selection changes the definition";
}

// The procedure's definition has its trailing blanks dropped and is put into the definition
// string. The answer names the definition page and asks for no detail switch.
TEST_F(ObjectListTest, NewSelectionOfAProcedureShowsItsDefinition) {
    catalog_.procedures = {{"GetCustomerOrders", "CREATE PROCEDURE GetCustomerOrders AS   "}};
    Load(kProcedures);
    DetailQueues details;
    details.TABLE_COLUMNS.Append({"kept", "int", 1, "Orders", "dbo"});
    std::string definition;

    const SelectionAnswer answer =
        NewSelection(context_.get(), kProcedures, objects_, 1, details, definition, yield_);
    EXPECT_TRUE(answer.focusObjects);
    EXPECT_FALSE(answer.postDetailSwitch);
    EXPECT_EQ(answer.page, kDefinitionPage);
    EXPECT_EQ(definition, "CREATE PROCEDURE GetCustomerOrders AS");
    EXPECT_EQ(details.TABLE_COLUMNS.At(1)->NAME, "kept") << "the fields list is not touched";
}

// No selection (0) and a row past the end (2 of a one-row list) are handled alike: every detail
// queue and the definition are emptied, and the window is asked for nothing.
TEST_F(ObjectListTest, NewSelectionWithoutARowEmptiesEveryDetail) {
    catalog_.tables = {{"Orders", "dbo", "Orders", "TABLE", 2}};
    Load(kTablesAndViews);
    for (const int selected : {0, 2}) {  // nothing selected; beyond the last row
        DetailQueues details;
        details.TABLE_COLUMNS.Append({"OrderID", "int", 1, "Orders", "dbo"});
        details.CONSTRAINTS.Append({"PK_Orders (PRIMARY KEY)", 1, -1});
        details.TABLE_INDEXES.Append({"IX_Orders", 1, -1, 2, 2, 0});
        details.TABLE_RELAT.Append({"Customers", 1, -1});
        details.RELATIONS.emplace_back();
        std::string definition = "CREATE PROCEDURE p";
        const SelectionAnswer answer = NewSelection(context_.get(), kTablesAndViews, objects_,
                                                    selected, details, definition, yield_);
        EXPECT_FALSE(answer.focusObjects || answer.postDetailSwitch) << selected;
        EXPECT_EQ(answer.page, "");
        EXPECT_TRUE(details.TABLE_COLUMNS.IsEmpty() && details.CONSTRAINTS.IsEmpty() &&
                    details.TABLE_INDEXES.IsEmpty() && details.TABLE_RELAT.IsEmpty() &&
                    details.RELATIONS.empty())
            << selected;
        EXPECT_EQ(definition, "");
    }
}

// With a row selected but no context, the fields list is still emptied and the detail switch is
// still posted.
TEST_F(ObjectListTest, NewSelectionAfterTheConnectionWentLeavesTheFieldsEmpty) {
    catalog_.tables = {{"Orders", "dbo", "Orders", "TABLE", 2}};
    catalog_.columns = {{"dbo", "Orders", "OrderID", "int", 0}};
    Load(kTablesAndViews);
    DetailQueues details;
    details.TABLE_COLUMNS.Append({"stale", "int", 1, "Orders", "dbo"});
    std::string definition;
    const SelectionAnswer answer =
        NewSelection(nullptr, kTablesAndViews, objects_, 1, details, definition, yield_);
    EXPECT_TRUE(answer.postDetailSwitch);
    EXPECT_TRUE(details.TABLE_COLUMNS.IsEmpty());
}

struct KindSwitchCase {
    const char* what;
    std::uint8_t kind;
    bool withProcedures;
    KindSwitchAnswer expected;
};

// SwitchKind loads the list for the chosen kind. Tables show the detail kinds and procedures do
// not. The first row is selected and a new selection is posted only when the list has a row;
// otherwise the selection is 0 and the focus goes to the object list.
TEST_F(ObjectListTest, KindSwitchSelectsTheFirstRowOnlyWhenThereIsOne) {
    const KindSwitchCase cases[] = {
        {"tables",
         kTablesAndViews,
         false,
         {.showDetailKinds = true, .select = 1, .postNewSelection = true, .focusObjects = false}},
        {"procedures",
         kProcedures,
         true,
         {.showDetailKinds = false, .select = 1, .postNewSelection = true, .focusObjects = false}},
        {"no procedures",
         kProcedures,
         false,
         {.showDetailKinds = false, .select = 0, .postNewSelection = false, .focusObjects = true}},
    };
    catalog_.tables = {{"Orders", "dbo", "Orders", "TABLE", 2}};
    for (const auto& c : cases) {
        catalog_.procedures.clear();
        if (c.withProcedures) {
            catalog_.procedures = {{"p", "CREATE PROCEDURE p"}};
        }
        // The procedures were just changed, so the catalog is served again before the switch loads
        // the list.
        catalog_.Serve(server_);
        const KindSwitchAnswer answer =
            SwitchKind(context_.get(), c.kind, files_.TablesAliases, "AS", objects_, yield_);
        EXPECT_EQ(answer.showDetailKinds, c.expected.showDetailKinds) << c.what;
        EXPECT_EQ(answer.select, c.expected.select) << c.what;
        EXPECT_EQ(answer.postNewSelection, c.expected.postNewSelection) << c.what;
        EXPECT_EQ(answer.focusObjects, c.expected.focusObjects) << c.what;
    }

    // Without a connection, the switch leaves the list empty and selects nothing.
    const KindSwitchAnswer offline =
        SwitchKind(nullptr, kTablesAndViews, files_.TablesAliases, "AS", objects_, yield_);
    EXPECT_EQ(offline.select, 0) << "without a connection the list stays empty";
    EXPECT_TRUE(objects_.IsEmpty());
}

}  // namespace
}  // namespace quillon::browser
