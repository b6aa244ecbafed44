// Views and computed columns over SQL Server's CLR types (hierarchyid, geography, geometry) and
// xml: their methods and properties typed as SQL Server types them, checked through the FreeTDS
// ODBC driver in INFORMATION_SCHEMA.COLUMNS.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case_support.h"

namespace catalog_server::testing {
namespace {

// Each Case gives a script, a query over INFORMATION_SCHEMA.COLUMNS and the rows it must return. A
// fifth field, present only in the unknown-member case, holds the warning text expected for that
// case.
TEST(ClrMembers, MethodsAndPropertiesInViewsAndComputedColumns) {
    // Shared by every case. The computed column Level takes its type from Node.GetLevel(), and
    // Spot, Shape and Facts are the geography, geometry and xml values the views call into. Level
    // comes out smallint and nullable even though Node is NOT NULL.
    const std::string table =
        "CREATE TABLE dbo.Place (\n"
        "  Id int NOT NULL PRIMARY KEY,\n"
        "  Node hierarchyid NOT NULL,\n"
        "  Level AS Node.GetLevel(),\n"
        "  Spot geography NULL,\n"
        "  Shape geometry NULL,\n"
        "  Facts xml NULL\n"
        ")\nGO\n";
    // Members are reached three ways: through the alias (p.Node, p.Spot), through the bare column
    // (Node, Spot), and as statics via type::Method (hierarchyid::GetRoot, geography::Point). All
    // three forms must resolve. In the xml case, the type text given to value() sets the result,
    // so 'decimal(9, 2)' gives precision 9 and scale 2, and 'nvarchar(30)' gives length 30.
    // nodes('/f') makes f(c) a table whose c is xml. An unknown member still yields a column,
    // typed nvarchar 4000, alongside the warning.
    CheckAll(
        {Case{"hierarchyid, geography and geometry members",
              table +
                  "CREATE VIEW dbo.V AS SELECT p.Node.ToString() AS Path, Node.GetAncestor(1) AS "
                  "Parent, p.Spot.Lat AS Lat, Spot.Long AS Long, p.Spot.STAsText() AS Wkt, "
                  "Spot.STDistance(geography::Point(0, 0, 4326)) AS Distance, Shape.STX AS X, "
                  "Shape.STArea() AS Area, Shape.STBuffer(1) AS Around, Spot.STSrid AS Srid, "
                  "hierarchyid::GetRoot() AS Root FROM dbo.Place AS p\n",
              kColumns,
              {{"Path", "nvarchar", "4000", "NULL", "NULL", "YES"},
               {"Parent", "hierarchyid", "NULL", "NULL", "NULL", "YES"},
               {"Lat", "float", "NULL", "53", "NULL", "YES"},
               {"Long", "float", "NULL", "53", "NULL", "YES"},
               {"Wkt", "nvarchar", "-1", "NULL", "NULL", "YES"},
               {"Distance", "float", "NULL", "53", "NULL", "YES"},
               {"X", "float", "NULL", "53", "NULL", "YES"},
               {"Area", "float", "NULL", "53", "NULL", "YES"},
               {"Around", "geometry", "NULL", "NULL", "NULL", "YES"},
               {"Srid", "int", "NULL", "10", "0", "YES"},
               {"Root", "hierarchyid", "NULL", "NULL", "NULL", "YES"}}},
         Case{"a computed column over a CLR method",
              table,
              "select COLUMN_NAME, DATA_TYPE, IS_NULLABLE from INFORMATION_SCHEMA.COLUMNS where "
              "COLUMN_NAME = 'Level'",
              {{"Level", "smallint", "YES"}}},
         Case{"xml value() typed by its second argument, nodes() as a table of xml",
              table +
                  "CREATE VIEW dbo.V AS SELECT Facts.value('(/f/@n)[1]', 'decimal(9, 2)') AS N, "
                  "f.c.value('@name', 'nvarchar(30)') AS Name, f.c.query('.') AS Node, "
                  "Facts.exist('/f') AS HasF FROM dbo.Place CROSS APPLY Facts.nodes('/f') AS "
                  "f(c)\n",
              kColumns,
              {{"N", "decimal", "NULL", "9", "2", "YES"},
               {"Name", "nvarchar", "30", "NULL", "NULL", "YES"},
               {"Node", "xml", "-1", "NULL", "NULL", "YES"},
               {"HasF", "bit", "NULL", "NULL", "NULL", "YES"}}},
         Case{"a member the type does not have is beyond the reader, and says so",
              table + "CREATE VIEW dbo.V AS SELECT Spot.NoSuchMethod() AS M FROM dbo.Place\n",
              kColumns,
              {{"M", "nvarchar", "4000", "NULL", "NULL", "YES"}},
              "warning: the type of function 'NoSuchMethod' in view 'V' is beyond what "
              "catalog-server reads"}},
        {Case{"the public AdventureWorks sample: hierarchy levels and XML columns of its views",
              PublicSample("instawdb.sql").value_or(""),
              "select TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH from "
              "INFORMATION_SCHEMA.COLUMNS where COLUMN_NAME in ('OrganizationLevel', "
              "'DocumentLevel', 'Name.Prefix', 'AnnualSales') order by TABLE_NAME",
              {{"Document", "DocumentLevel", "smallint", "NULL"},
               {"Employee", "OrganizationLevel", "smallint", "NULL"},
               {"vJobCandidate", "Name.Prefix", "nvarchar", "30"},
               {"vStoreWithDemographics", "AnnualSales", "money", "NULL"}}}});
}

}  // namespace
}  // namespace catalog_server::testing
