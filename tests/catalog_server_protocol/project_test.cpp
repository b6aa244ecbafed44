// Database projects: --script DIR loads a folder of one file per object, in whatever order the
// files sort, each after the files it needs; a cycle or a missing object is refused naming the
// files. Checked through the FreeTDS ODBC driver.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script_case_support.h"

namespace catalog_server::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Writes each file under Project/ in the temporary folder, creating the subfolders named in the
// file names. It then starts a server whose only script is that folder, so the whole project is
// loaded as one database D.
std::optional<CatalogServerProcess> StartProject(const TempDir& dir, const Files& files,
                                                 std::string& error) {
    for (const auto& [name, text] : files) {
        dir.Write("Project/" + name, text);
    }
    return CatalogServerProcess::Start({"--database", "D", "--script", (dir / "Project").string()},
                                       error);
}

// Named so that every file sorts before the files it needs, as no build order would have them.
const Files kProject = {
    {"a_Views/vOrders.sql",
     "/* The orders with their customers.\n"
     "GO\n"
     "   A GO line inside a block comment is comment: one file is one unit. */\n"
     "CREATE VIEW app.vOrders AS\n"
     "SELECT o.Id, o.Code, c.Name FROM app.Orders AS o JOIN app.Customers AS c ON c.Id = "
     "o.CustomerId\n"},
    {"b_Procedures/GetOrders.sql",
     "CREATE PROCEDURE app.GetOrders AS SELECT * FROM app.vOrders WHERE Id > 0\n"},
    {"c_Tables/Orders.sql",
     "CREATE TABLE app.Orders (\n"
     "  Id int NOT NULL CONSTRAINT PK_Orders PRIMARY KEY,\n"
     "  CustomerId int NOT NULL CONSTRAINT FK_Orders_Customers REFERENCES app.Customers (Id),\n"
     "  Code app.Code NULL,\n"
     "  Number int NOT NULL DEFAULT (NEXT VALUE FOR app.OrderNumbers)\n"
     ")\n"},
    {"c_Tables/Orders.Index.sql", "CREATE INDEX IX_Orders_Customer ON app.Orders (CustomerId)\n"},
    {"d_Tables/Customers.sql",
     "CREATE TABLE app.Customers (\n"
     "  Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,\n"
     "  Name nvarchar(50) NOT NULL,\n"
     "  LastOrderId int NULL,\n"
     "  CONSTRAINT FK_Customers_LastOrder FOREIGN KEY (LastOrderId) REFERENCES app.Orders (Id)\n"
     ")\n"},
    {"e_Types/Code.sql", "CREATE TYPE app.Code FROM nvarchar(10) NOT NULL\n"},
    {"f_Sequences/OrderNumbers.sql", "CREATE SEQUENCE app.OrderNumbers AS int START WITH 100\n"},
    {"g_Data/Customers.data.sql",
     "INSERT INTO app.Customers (Id, Name) VALUES (1, N'First')\nGO\n"
     "GRANT SELECT ON app.vOrders TO public\n"},
    {"z_Security/app.sql", "CREATE SCHEMA app AUTHORIZATION dbo\n"},
    {"z_Security/readme.txt", "Not a script: left alone.\n"},
};

// The project needs the schema before everything, the type and sequence before Orders, both tables
// before the view, and the view before the procedure. Orders and Customers also reference each
// other by foreign key, yet load without being refused as a cycle, unlike the two views in the
// next test.
TEST(DatabaseProject, FilesInAnyOrderAreReadAfterWhatTheyNeed) {
    TempDir dir;
    std::string error;
    auto server = StartProject(dir, kProject, error);
    ASSERT_TRUE(server) << error;
    // The server is started before the driver check, so a project that fails to load fails the
    // test even where FreeTDS is absent.
    OdbcConnection connection;
    if (FreeTdsDriver().empty()) {
        GTEST_SKIP() << "FreeTDS ODBC driver (tdsodbc) is not installed";
    }
    ASSERT_TRUE(ConnectOdbc(connection, *server)) << connection.Error();
    // Each case pairs a catalog query with its exact rows. The object types are space-padded
    // two-character codes: U for a table, P for a procedure, SO for a sequence and V for a view.
    // The view's Code column must keep its user type Code rather than nvarchar.
    const struct {
        const char* query;
        Rows rows;
    } cases[] = {
        {"select schema_name(schema_id), name, type from sys.objects where parent_object_id = 0 "
         "order by name",
         {{"app", "Customers", "U "},
          {"app", "GetOrders", "P "},
          {"app", "OrderNumbers", "SO"},
          {"app", "Orders", "U "},
          {"app", "vOrders", "V "}}},
        {"select f.name, object_name(f.parent_object_id), object_name(f.referenced_object_id) "
         "from sys.foreign_keys f order by f.name",
         {{"FK_Customers_LastOrder", "Customers", "Orders"},
          {"FK_Orders_Customers", "Orders", "Customers"}}},
        {"select c.name, type_name(c.user_type_id) from sys.columns c where c.object_id = "
         "object_id('app.vOrders') order by c.column_id",
         {{"Id", "int"}, {"Code", "Code"}, {"Name", "nvarchar"}}},
        {"select name, start_value from sys.sequences", {{"OrderNumbers", "100"}}},
        {"select name from sys.indexes where object_id = object_id('app.Orders') order by "
         "index_id",
         {{"PK_Orders"}, {"IX_Orders_Customer"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AskOdbc(connection, c.query), c.rows) << c.query;
    }
    const std::string warnings = server->Stderr();
    for (const char* skipped : {"Customers.data.sql:1: warning: skipped statement INSERT",
                                "Customers.data.sql:3: warning: skipped statement GRANT"}) {
        EXPECT_NE(warnings.find(skipped), std::string::npos) << warnings;
    }
}

// Each case must make Start fail, and its error must contain every listed text. A cycle names both
// files. A missing object is reported as file:line with the line inside that file, for example
// V.sql:2 because the FROM is on the view's second line.
TEST(DatabaseProject, CyclesAndMissingObjectsAreRefusedNamingTheFiles) {
    const struct {
        const char* name;
        Files files;
        std::vector<std::string> mentions;
    } cases[] = {
        {"two views that read each other",
         {{"V1.sql", "CREATE VIEW dbo.V1 AS SELECT a FROM dbo.V2\n"},
          {"V2.sql", "CREATE VIEW dbo.V2 AS SELECT a FROM dbo.V1\n"}},
         {"the project's files need each other in a cycle", "V1.sql", "V2.sql"}},
        {"a view over a table no file creates",
         {{"T.sql", "CREATE TABLE dbo.T (a int)\n"},
          {"V.sql", "CREATE VIEW dbo.V AS\nSELECT a FROM dbo.Missing\n"}},
         {"V.sql:2: Invalid object name 'Missing'."}},
        {"a foreign key to a table no file creates",
         {{"T.sql", "CREATE TABLE dbo.T (\n  a int REFERENCES dbo.Nowhere (a)\n)\n"}},
         {"T.sql:2: the table 'dbo.Nowhere' does not exist"}},
        {"an object in a schema no file creates",
         {{"T.sql", "CREATE TABLE nowhere.T (a int)\n"}},
         {"T.sql:1: the schema 'nowhere' does not exist"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so the files of one case cannot satisfy another.
        TempDir dir;
        std::string error;
        EXPECT_FALSE(StartProject(dir, c.files, error)) << c.name;
        for (const std::string& text : c.mentions) {
            EXPECT_NE(error.find(text), std::string::npos) << c.name << ": " << error;
        }
    }
}

// A folder works as --script but not as --log, where opening it as a file fails and stops the
// start. Inside a script, a :r naming the folder only produces a warning, and the statement after
// it still loads.
TEST(DatabaseProject, AFolderIsAProjectOnlyWhereAScriptIsExpected) {
    TempDir dir;
    dir.Write("Project/T.sql", "CREATE TABLE dbo.T (a int)\n");
    std::string error;
    const std::string folder = (dir / "Project").string();
    EXPECT_FALSE(CatalogServerProcess::Start(
        {"--database", "D", "--script", folder, "--log", folder}, error));
    EXPECT_NE(error.find("cannot open log file " + folder), std::string::npos) << error;
    // A :r of a folder stays a directive the reader skips, as it skips every :r.
    dir.Write("main.sql", ":r " + (dir / "Project").string() + "\nCREATE TABLE dbo.U (a int)\n");
    auto server = CatalogServerProcess::Start(
        {"--database", "D", "--script", (dir / "main.sql").string()}, error);
    ASSERT_TRUE(server) << error;
    EXPECT_NE(server->Stderr().find("warning: skipped sqlcmd directive :r"), std::string::npos)
        << server->Stderr();
}

}  // namespace
}  // namespace catalog_server::testing
