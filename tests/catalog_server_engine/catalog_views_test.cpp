// The catalog views of sys over the Orders sample: every row agrees with the compatibility view
// the emulator already serves for the same objects, and the queries client tools send over
// them answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine_test_support.h"

namespace catalog_server::testing {
namespace {

// googletest's ASSERT_* macros can only be used in functions returning void, so this check is
// EXPECT_TRUE and the session is returned either way.
std::unique_ptr<Session> Open() {
    auto session = OrdersCatalog().OpenSession("Orders");
    EXPECT_TRUE(session);
    return session;
}

// Two queries that must give the same rows: one over sys.*, one over what the emulator served
// before them.
struct Agreement {
    // name labels a failure. The two queries select corresponding columns in the same order, so
    // their rows compare cell by cell.
    const char* name;
    const char* catalogView;
    const char* compatibility;
};

TEST(CatalogViews, AgreeWithTheCompatibilityViews) {
    auto session = Open();
    // Columns pair off by position, so each compatibility expression must equal its catalog
    // column: colstat & 1 against is_identity, sysindexes rows with status bit 64 clear against
    // sys.indexes, and the first fkey1/rkey1 slot against constraint_column_id = 1.
    const Agreement cases[] = {
        {"objects", "select object_id, name, schema_id, parent_object_id, type from sys.objects",
         "select id, name, uid, parent_obj, xtype from sysobjects"},
        {"tables and views",
         "select object_id, name from sys.tables union all select object_id, name from sys.views",
         "select id, name from sysobjects where xtype in ('U', 'V')"},
        {"procedures", "select object_id, name from sys.procedures",
         "select id, name from sysobjects where xtype = 'P'"},
        {"columns of tables and views",
         "select object_id, column_id, name, user_type_id, max_length, is_nullable, is_identity, "
         "is_computed, default_object_id, collation_name from sys.columns",
         "select c.id, c.colid, c.name, c.xusertype, c.length, c.isnullable, c.colstat & 1, "
         "c.iscomputed, c.cdefault, c.collation from syscolumns c join sysobjects o on o.id = "
         "c.id where o.xtype in ('U', 'V')"},
        {"indexes (statistics are in neither)", "select object_id, index_id, name from sys.indexes",
         "select id, indid, name from sysindexes where status & 64 = 0"},
        {"index keys in key order, included columns after them",
         "select object_id, index_id, column_id, key_ordinal from sys.index_columns",
         "select k.id, k.indid, k.colid, k.keyno from sysindexkeys k"},
        {"foreign keys",
         "select object_id, parent_object_id, referenced_object_id, key_index_id from "
         "sys.foreign_keys",
         "select constid, fkeyid, rkeyid, rkeyindid from sysreferences"},
        {"foreign key columns",
         "select constraint_object_id, parent_column_id, referenced_column_id from "
         "sys.foreign_key_columns where constraint_column_id = 1",
         "select constid, fkey1, rkey1 from sysreferences"},
        {"primary and unique keys",
         "select k.object_id, k.parent_object_id, i.name from sys.key_constraints k join "
         "sys.indexes i on i.object_id = k.parent_object_id and i.index_id = k.unique_index_id",
         "select o.id, o.parent_obj, o.name from sysobjects o where o.xtype in ('PK', 'UQ')"},
        {"module texts", "select m.object_id from sys.sql_modules m where m.definition is not null",
         "select id from sysobjects where xtype in ('V', 'P', 'FN', 'IF', 'TF', 'TR')"},
    };
    for (const Agreement& c : cases) {
        Rows fromCatalog = Query(*session, c.catalogView);
        Rows fromCompatibility = Query(*session, c.compatibility);
        // Neither query orders its rows, so both sides are sorted before they are compared.
        std::sort(fromCatalog.begin(), fromCatalog.end());
        std::sort(fromCompatibility.begin(), fromCompatibility.end());
        // Without this check, two empty results would pass as equal.
        EXPECT_FALSE(fromCatalog.empty()) << c.name;
        EXPECT_EQ(fromCatalog, fromCompatibility) << c.name;
    }
}

TEST(CatalogViews, AnswerWhatClientToolsAsk) {
    auto session = Open();
    // Each expected list is either in the order its query asks for or a single row. Cells are
    // text, with bits as "0" and "1". The second case lists the included column TotalAmount after
    // the key columns by index_column_id, with is_included_column 1.
    const struct {
        const char* sql;
        Rows rows;
    } cases[] = {
        // A table's key columns in key order, as a tool lists them.
        {"select c.name, ic.key_ordinal, ic.is_descending_key from sys.indexes i join "
         "sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id join "
         "sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id where "
         "i.object_id = object_id('dbo.Orders') and i.name = 'IX_Orders_Customer_Date' order by "
         "ic.index_column_id",
         {{"CustomerID", "1", "0"}, {"OrderDate", "2", "1"}}},
        {"select name, is_included_column from sys.index_columns ic join sys.columns c on "
         "c.object_id = ic.object_id and c.column_id = ic.column_id where ic.object_id = "
         "object_id('dbo.Orders') and ic.index_id = (select index_id from sys.indexes where name "
         "= 'IX_Orders_ShippedDate') order by ic.index_column_id",
         {{"ShippedDate", "0"}, {"Status", "0"}, {"TotalAmount", "1"}}},
        {"select t.name, s.name from sys.tables t join sys.schemas s on s.schema_id = t.schema_id "
         "where t.name = 'Customers' order by s.name",
         {{"Customers", "dbo"}, {"Customers", "sales"}}},
        {"select name, type_desc, is_system_named from sys.key_constraints where parent_object_id "
         "= object_id('dbo.Orders')",
         {{"PK_Orders", "PRIMARY_KEY_CONSTRAINT", "0"}}},
        {"select name, delete_referential_action_desc, is_system_named from sys.foreign_keys "
         "where name = 'FK_Orders_Customers'",
         {{"FK_Orders_Customers", "NO_ACTION", "0"}}},
        {"select name, with_check_option, ledger_view_type_desc from sys.views where name = "
         "'OrderSummary'",
         {{"OrderSummary", "0", "NON_LEDGER_VIEW"}}},
    };
    for (const auto& c : cases) {
        // The SQL is printed with a failure because it is the only label each case has.
        EXPECT_EQ(Query(*session, c.sql), c.rows) << c.sql;
    }
}

}  // namespace
}  // namespace catalog_server::testing
