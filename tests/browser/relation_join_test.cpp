// The join a relation types: both directions, aliases on either side, the alias keyword, a table
// that refers to itself, names that need brackets, and which relation a tree row stands for.

#include "browser/relation_join.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillon::browser {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;  // (foreign column, key column)

// A relation as the relation queries deliver it: names padded as the text fields hold them.
db::RelationRow Relation(std::uint8_t type, std::string referencing, std::string referenced,
                         const Pairs& pairs) {
    // Builds a relation row as RelationJoin receives it. KEYCNT equals the number of pairs, 2 for
    // kLine and 0 for an empty list. Each foreign column name gets two trailing blanks, so every
    // case also checks that padded names are trimmed before use.
    db::RelationRow relation;
    relation.RELATTYPE = type;
    relation.FTABLENAME = std::move(referencing);
    relation.RTABLENAME = std::move(referenced);
    relation.KEYCNT = static_cast<std::int32_t>(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        relation.FNAME[i] = pairs[i].first + "  ";
        relation.RNAME[i] = pairs[i].second;
    }
    return relation;
}

// From a kHolds row the typed table is RTABLENAME and the current side supplies the foreign
// columns. From a kReferred row the typed table is FTABLENAME and the current side supplies the
// key columns, as the paired expectations below show.
constexpr std::uint8_t kHolds = db::RelationRow::kHoldsForeignKey;
constexpr std::uint8_t kReferred = db::RelationRow::kIsReferenced;

// Orders.BuyerID refers to Customers.CustomerID: the column names differ, so a side mixed up
// shows.
const Pairs kBuyer = {{"BuyerID", "CustomerID"}};
// ShipmentItems (OrderRef, LineRef) refers to OrderLines (OrderID, LineNumber).
const Pairs kLine = {{"OrderRef", "OrderID"}, {"LineRef", "LineNumber"}};
// Employees.ManagerID refers to Employees.EmployeeID.
const Pairs kManager = {{"ManagerID", "EmployeeID"}};

// The aliases hold, in order, the current side's alias, the other side's alias, the alias keyword
// and, where given, the other table's shown schema. withComma asks for a trailing comma.
struct JoinCase {
    const char* what;
    db::RelationRow relation;
    JoinAliases aliases;
    bool withComma;
    std::string expected;
};

// EXPECT rather than ASSERT, so every case runs and each mismatch is reported with its label.
void ExpectJoins(std::span<const JoinCase> cases) {
    for (const JoinCase& c : cases) {
        EXPECT_EQ(RelationJoin(c.relation, c.aliases, c.withComma), c.expected) << c.what;
    }
}

TEST(RelationJoin, NamesEachSideByItsAliasOrItsTable) {
    // RTABLENAME carries trailing blanks here; the expected text shows them dropped.
    const db::RelationRow ordersHold = Relation(kHolds, "Orders", "Customers  ", kBuyer);
    const db::RelationRow customersReferred = Relation(kReferred, "Orders", "Customers", kBuyer);
    const db::RelationRow itemsHold = Relation(kHolds, "ShipmentItems", "OrderLines", kLine);
    const db::RelationRow linesReferred = Relation(kReferred, "ShipmentItems", "OrderLines", kLine);
    // Blank aliases and a blank keyword count as absent, and padded ones are used trimmed. In
    // every case the ON clause lists the typed side's column first, with pairs in key order joined
    // by AND. When the other alias matches the current alias or current table name regardless of
    // case, the other side gets that current alias or name with 2 appended, e.g. x and X give x2.
    const JoinCase cases[] = {
        {"the current table holds the key, aliases on both sides",
         ordersHold,
         {"o", "c", "AS"},
         false,
         "Customers AS c ON c.CustomerID = o.BuyerID"},
        {"another table refers to the current one",
         customersReferred,
         {"c", "o", "AS"},
         false,
         "Orders AS o ON o.BuyerID = c.CustomerID"},
        {"no aliases: the table names qualify",
         ordersHold,
         {"", "", "AS"},
         false,
         "Customers ON Customers.CustomerID = Orders.BuyerID"},
        {"only the current table has an alias",
         ordersHold,
         {"o", "  ", "AS"},
         false,
         "Customers ON Customers.CustomerID = o.BuyerID"},
        {"only the other table has an alias",
         customersReferred,
         {"", "o", "AS"},
         false,
         "Orders AS o ON o.BuyerID = Customers.CustomerID"},
        {"a cleared alias keyword",
         ordersHold,
         {"o", "c", "  "},
         false,
         "Customers c ON c.CustomerID = o.BuyerID"},
        {"another keyword, blanks around the aliases",
         ordersHold,
         {" o ", " c  ", "as "},
         false,
         "Customers as c ON c.CustomerID = o.BuyerID"},
        {"Ctrl adds a comma",
         ordersHold,
         {"o", "c", "AS"},
         true,
         "Customers AS c ON c.CustomerID = o.BuyerID,"},
        {"two columns in key order",
         itemsHold,
         {"si", "ol", "AS"},
         false,
         "OrderLines AS ol ON ol.OrderID = si.OrderRef AND ol.LineNumber = si.LineRef"},
        {"two columns from the referenced side, one alias",
         linesReferred,
         {"ol", "", "AS"},
         true,
         "ShipmentItems ON ShipmentItems.OrderRef = ol.OrderID AND "
         "ShipmentItems.LineRef = ol.LineNumber,"},
        {"two tables with one alias: the other side gets a second one",
         ordersHold,
         {"x", "X", "AS"},
         false,
         "Customers AS x2 ON x2.CustomerID = x.BuyerID"},
        {"the other alias is the current table's name",
         ordersHold,
         {"", "orders", "AS"},
         false,
         "Customers AS Orders2 ON Orders2.CustomerID = Orders.BuyerID"},
    };
    ExpectJoins(cases);
}

TEST(RelationJoin, ATableThatRefersToItselfGetsASecondAliasForTheOtherSide) {
    // Both rows of the constraint: the employee's manager, and the employees a manager has.
    const db::RelationRow manager = Relation(kHolds, "Employees", "Employees", kManager);
    // The same constraint seen from the referenced side: e2 now stands for the staff, so it takes
    // the foreign column, e2.ManagerID = e.EmployeeID.
    const db::RelationRow staff = Relation(kReferred, "Employees", "Employees", kManager);
    // Both sides name one table, so the other side gets a second name, the current alias or table
    // name plus 2, even with no alias given. A name that needs brackets is bracketed whole after
    // the 2 is added, giving [Staff List2].
    const JoinCase cases[] = {
        {"the manager",
         manager,
         {"e", "e", "AS"},
         false,
         "Employees AS e2 ON e2.EmployeeID = e.ManagerID"},
        {"the staff",
         staff,
         {"e", "e", "AS"},
         false,
         "Employees AS e2 ON e2.ManagerID = e.EmployeeID"},
        {"a cleared keyword",
         manager,
         {"e", "e", ""},
         false,
         "Employees e2 ON e2.EmployeeID = e.ManagerID"},
        // Without a second name the server would take both sides for one table.
        {"no alias: the table's name with 2",
         manager,
         {"", "", "AS"},
         false,
         "Employees AS Employees2 ON Employees2.EmployeeID = Employees.ManagerID"},
        {"a name in brackets",
         Relation(kHolds, "Staff List", "Staff List", kManager),
         {"", "", "AS"},
         true,
         "[Staff List] AS [Staff List2] ON [Staff List2].EmployeeID = [Staff List].ManagerID,"},
    };
    ExpectJoins(cases);
}

TEST(RelationJoin, NamesThatNeedBracketsGetThemInTheJoin) {
    // Each part is bracketed on its own merits: the blank in Line No and Order Lines, the dot in
    // Order.Archive, and the reserved words Order and LineNo. The ] in 2nd]Key is doubled, while
    // Größe stays bare because its letters count as letters.
    const db::RelationRow archive = Relation(kHolds, "Order.Archive", "Order Lines",
                                             {{"Line No", "LineNo"}, {"Größe", "2nd]Key"}});
    EXPECT_EQ(RelationJoin(archive, {"my a", "Order", "AS"}, false),
              "[Order Lines] AS [Order] ON [Order].[LineNo] = [my a].[Line No] AND "
              "[Order].[2nd]]Key] = [my a].Größe");
    // Without aliases, the table names, bracketed the same way, qualify the columns.
    EXPECT_EQ(RelationJoin(archive, {"", "", "AS"}, false),
              "[Order Lines] ON [Order Lines].[LineNo] = [Order.Archive].[Line No] AND "
              "[Order Lines].[2nd]]Key] = [Order.Archive].Größe");
}

TEST(RelationJoin, TheOtherTableIsQualifiedOutsideTheDefaultSchema) {
    const Pairs manager = {{"AccountManagerID", "EmployeeID"}};
    const Pairs converted = {{"ConvertedCustomerID", "CustomerID"}};
    // The fourth alias field is the other table's shown schema. When it is set, only the typed
    // table name is qualified; the ON clause and the alias clash check use the bare name. That is
    // why dbo.Customers and sales.Customers still clash and give Customers2.
    const JoinCase cases[] = {
        {"dbo.Employees, referred to by sales.Customers",
         Relation(kReferred, "Customers", "Employees", manager),
         {"e", "", "AS", "sales"},
         false,
         "sales.Customers ON Customers.AccountManagerID = e.EmployeeID"},
        {"sales.Customers holds the key to dbo.Employees, which is typed bare",
         Relation(kHolds, "Customers", "Employees", manager),
         {"sc", "e", "AS", ""},
         false,
         "Employees AS e ON e.EmployeeID = sc.AccountManagerID"},
        {"dbo.Customers and sales.Customers expose one name: the other side gets a second",
         Relation(kReferred, "Customers", "Customers", converted),
         {"", "", "AS", "sales"},
         false,
         "sales.Customers AS Customers2 ON Customers2.ConvertedCustomerID = Customers.CustomerID"},
        {"brackets in the schema, the table and the columns",
         Relation(kReferred, "Quote Notes", "Employees", {{"Written By", "EmployeeID"}}),
         {"e", "qn", "AS", "sales office"},
         true,
         "[sales office].[Quote Notes] AS qn ON qn.[Written By] = e.EmployeeID,"},
        {"an alias the user bracketed",
         Relation(kReferred, "Quote Notes", "Employees", {{"Written By", "EmployeeID"}}),
         {"[the boss]", "", "AS", "sales"},
         false,
         "sales.[Quote Notes] ON [Quote Notes].[Written By] = [the boss].EmployeeID"},
    };
    ExpectJoins(cases);
}

// An empty result marks a relation that cannot be typed: the other table's name is missing, there
// are no pairs, a pair lacks a column name, or the current side has neither table name nor alias.
// The last expectation shows that an alias stands in for a missing current table name.
TEST(RelationJoin, NothingForARelationWithoutItsNames) {
    const JoinAliases aliases{"o", "c", "AS"};
    EXPECT_EQ(RelationJoin(Relation(kHolds, "Orders", "", kBuyer), aliases, false), "")
        << "the other table's name";
    EXPECT_EQ(RelationJoin(Relation(kHolds, "Orders", "Customers", {}), aliases, false), "")
        << "no column pair";
    EXPECT_EQ(
        RelationJoin(Relation(kHolds, "Orders", "Customers", {{"BuyerID", ""}}), aliases, false),
        "")
        << "a column without its name";
    EXPECT_EQ(RelationJoin(Relation(kHolds, "", "Customers", kBuyer), {"", "c", "AS"}, false), "")
        << "the current table without name or alias";
    EXPECT_EQ(RelationJoin(Relation(kHolds, "", "Customers", kBuyer), aliases, false),
              "Customers AS c ON c.CustomerID = o.BuyerID")
        << "the alias names the current side";
}

// A listed object carrying only id, name, alias and shown schema; its other fields keep their
// defaults.
ObjectRow Listed(std::int32_t id, std::string name, std::string alias,
                 std::string shownSchema = "") {
    ObjectRow row;
    row.OBJECT_ID = id;
    row.OBJECT_NAME = std::move(name);
    row.OBJ_ALIAS = std::move(alias);
    row.SHOWN_SCHEMA = std::move(shownSchema);
    return row;
}

// This overload looks both sides up in the object list by FKEYID and RKEYID, not by name, and
// takes each side's alias and shown schema from the matching row. A side whose id is absent gets
// neither, as FKEYID 99 shows.
TEST(RelationJoin, TheAliasesAndSchemasComeFromTheObjectListByObjectId) {
    Queue<ObjectRow> objects;
    objects.Append(Listed(10, "Customers", "c"));
    objects.Append(Listed(60, "Customers", "sc", "sales"));  // sales.Customers, named alike
    objects.Append(Listed(20, "Orders", "o"));
    db::RelationRow relation = Relation(kHolds, "Orders", "Customers", kBuyer);
    relation.FKEYID = 20;
    relation.RKEYID = 10;
    EXPECT_EQ(RelationJoin(relation, objects, "AS", false),
              "Customers AS c ON c.CustomerID = o.BuyerID");
    relation.RELATTYPE = kReferred;
    EXPECT_EQ(RelationJoin(relation, objects, "AS", true),
              "Orders AS o ON o.BuyerID = c.CustomerID,");
    relation.FKEYID = 99;  // a table the list does not show
    EXPECT_EQ(RelationJoin(relation, objects, "", false),
              "Orders ON Orders.BuyerID = c.CustomerID");

    // FKEYID 60 picks sales.Customers although two listed rows are named Customers, so the
    // referencing side is typed qualified, with its own alias sc.
    db::RelationRow converted =
        Relation(kReferred, "Customers", "Customers", {{"ConvertedCustomerID", "CustomerID"}});
    converted.FKEYID = 60;
    converted.RKEYID = 10;
    EXPECT_EQ(RelationJoin(converted, objects, "AS", false),
              "sales.Customers AS sc ON sc.ConvertedCustomerID = c.CustomerID");
    // As a kHolds row the typed side is RKEYID 10, dbo.Customers, whose empty shown schema leaves
    // it bare.
    converted.RELATTYPE = kHolds;
    EXPECT_EQ(RelationJoin(converted, objects, "AS", false),
              "Customers AS c ON c.CustomerID = sc.ConvertedCustomerID")
        << "dbo.Customers, seen from sales.Customers: bare";
}

TEST(RelationOfRow, EveryRowOfARelationStandsForIt) {
    Queue<RelationDetailRow> tree;
    // The first relation opened down to its pair, the second closed, with two pairs.
    for (const std::int32_t level : {1, 2, 3, -1, -2, 3, 3}) {
        tree.Append({"row", 1, level});
    }
    std::vector<db::RelationRow> relations(2);
    relations[0].CONSTID = 1;
    relations[1].CONSTID = 2;
    const std::vector<std::int32_t> expected = {0, 1, 1, 1, 2, 2, 2, 2, 0};  // positions 0 to 8
    // Positions 1 to 3 fall under the first relation and 4 to 7 under the second; 0 and 8 find
    // none. A null result is compared as CONSTID 0, which neither relation uses.
    for (int position = 0; position < static_cast<int>(expected.size()); ++position) {
        const db::RelationRow* found = RelationOfRow(tree, relations, position);
        EXPECT_EQ(found != nullptr ? found->CONSTID : 0,
                  expected[static_cast<std::size_t>(position)])
            << "position " << position;
    }
    relations.pop_back();  // a tree with more table rows than relations kept
    // Position 4 lies under the second relation's row, which now has no vector entry, so nullptr
    // comes back; an empty tree also gives nullptr.
    EXPECT_EQ(RelationOfRow(tree, relations, 4), nullptr);
    EXPECT_EQ(RelationOfRow({}, relations, 1), nullptr);
}

}  // namespace
}  // namespace quillon::browser
