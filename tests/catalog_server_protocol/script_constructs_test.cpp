// The T-SQL that real schema scripts are written in, read by catalog-server and checked through
// a real TDS client: each construct's catalog rows, the warnings for what is skipped, and the
// refusals SQL Server itself would give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case_support.h"

namespace catalog_server::testing {
namespace {

// Feeds the same one-table script to the server in four encodings, so the server must detect the
// encoding of the file it reads. Each case must give the same single sysobjects row, spelled
// exactly as written.
TEST(ScriptConstructs, EncodingsOfScriptFiles) {
    // The table name holds non-ASCII letters, so a wrong guess at the encoding would show up as a
    // changed name, not only as a failed load.
    const std::string script = "CREATE TABLE [Größe] (Id int)\nGO\n";
    const char* query = "select name from sysobjects where xtype = 'U'";
    // Each Case is built in place with the same query and expected row; only the name and the
    // bytes of the script differ.
    for (const Case& c : {
             // Utf16 puts the byte order mark first and then writes each UTF-16 unit low byte
             // first; the big-endian case below writes high byte first.
             Case{"UTF-16 little-endian with BOM, as SSMS saves",
                  Utf16(script, true),
                  query,
                  {{"Größe"}}},
             Case{"UTF-16 big-endian with BOM", Utf16(script, false), query, {{"Größe"}}},
             Case{"UTF-8 with BOM", "\xEF\xBB\xBF" + script, query, {{"Größe"}}},
             Case{"UTF-8 without BOM", script, query, {{"Größe"}}},
         }) {
        // Check asks through the raw TDS client by default, and starts a new server in a new
        // temporary folder for each case.
        Check(c);
    }
}

// Variables set by :setvar must be substituted inside a bracketed schema name, a dotted name and a
// type length, so $(Size) makes nvarchar(40) and CHARACTER_MAXIMUM_LENGTH reads 40.
TEST(ScriptConstructs, SqlcmdDirectivesAndVariables) {
    // The :r include is the fourth line of the script, so the required warning carries
    // schema.sql:4. The case requires no other warning, so :on error exit is only required not to
    // stop the load.
    Check({"setvar, $(Var) in names and texts, :on error, :r",
           ":setvar Schema \"sales\"\n"
           ":setvar Size 40\n"
           ":on error exit\n"
           ":r .\\more.sql\n"
           "CREATE SCHEMA [$(Schema)]\nGO\n"
           "CREATE TABLE $(Schema).Item (Name nvarchar($(Size)))\nGO\n",
           "select TABLE_SCHEMA, TABLE_NAME, CHARACTER_MAXIMUM_LENGTH from "
           "INFORMATION_SCHEMA.COLUMNS",
           {{"sales", "Item", "40"}},
           "schema.sql:4: warning: skipped sqlcmd directive :r .\\more.sql"});
}

// Both cases run the same script, which is written the way generated deployment scripts guard each
// object: IF NOT EXISTS around plain DDL, around sp_executesql strings, and around EXEC of a
// string.
TEST(ScriptConstructs, StatementsGuardedByIfNotExistsAndDynamicSql) {
    // Inside the quoted view text the doubled quotes around ! stand for one quote each, so the
    // view's Shout column is nvarchar(20) plus a one-character literal, 21 in the expected rows.
    const std::string script =
        "IF NOT EXISTS (SELECT * FROM sys.schemas WHERE name = N'app')\n"
        "EXEC sys.sp_executesql N'CREATE SCHEMA [app] AUTHORIZATION [dbo]'\n"
        "GO\n"
        "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[app].[T]') AND "
        "type in (N'U'))\n"
        "BEGIN\n"
        "CREATE TABLE [app].[T](\n"
        "\t[Id] [int] NOT NULL,\n"
        "\t[Name] [nvarchar](20) NULL\n"
        ") ON [PRIMARY]\n"
        "END\n"
        "ELSE PRINT 'kept'\n"
        "GO\n"
        "IF NOT EXISTS (SELECT * FROM sys.views WHERE object_id = OBJECT_ID(N'[app].[V]'))\n"
        "EXEC dbo.sp_executesql @statement = N'CREATE VIEW [app].[V] AS SELECT [Id], [Name] + "
        "N''!'' AS [Shout] FROM [app].[T]'\n"
        "GO\n"
        "EXEC ('CREATE PROCEDURE app.P AS SELECT 1')\n"
        "GO\n";
    // The first case needs the guarded statements to run as if the guard were absent; its warning
    // names schema.sql:1, the line of the first IF NOT EXISTS.
    for (const Case& c : {
             // T is created inside BEGIN ... END with an ELSE PRINT branch and ON [PRIMARY]; all
             // of these must be read past so that its two columns appear.
             Case{"the guarded schema, table and view are created",
                  script,
                  "select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, "
                  "CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS order by "
                  "TABLE_NAME, ORDINAL_POSITION",
                  {{"app", "T", "Id", "int", "NULL"},
                   {"app", "T", "Name", "nvarchar", "20"},
                   {"app", "V", "Id", "int", "NULL"},
                   {"app", "V", "Shout", "nvarchar", "21"}},
                  "schema.sql:1: warning: read what IF NOT EXISTS guards"},
             Case{"a module made by dynamic SQL has the string as its text",
                  script,
                  "select ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_DEFINITION from "
                  "INFORMATION_SCHEMA.ROUTINES",
                  {{"app", "P", "CREATE PROCEDURE app.P AS SELECT 1"}}},
         }) {
        Check(c);
    }
}

// Alias types are made both by sp_addtype and by CREATE TYPE FROM, and a table type by CREATE TYPE
// AS TABLE; the three cases read the same script through different catalog views.
TEST(ScriptConstructs, AliasAndTableTypes) {
    // Tax takes NOT NULL from ssn's definition and reads NO. Active uses app.Flag, which is
    // declared NOT NULL, but the column says NULL, and the expected YES shows that the column's
    // own clause wins.
    const std::string types =
        "EXEC sp_addtype ssn, 'varchar(11)', 'NOT NULL'\nGO\n"
        "EXEC sp_addtype [money_amount], 'decimal(12, 2)'\nGO\n"
        "CREATE SCHEMA app\nGO\n"
        "CREATE TYPE app.Flag FROM bit NOT NULL\n"
        "CREATE TYPE dbo.IdList AS TABLE (Id int NOT NULL PRIMARY KEY)\nGO\n"
        "CREATE TABLE T (Tax ssn, Amount money_amount, Active app.Flag NULL, Plain int)\nGO\n"
        "CREATE PROCEDURE dbo.Take @ids dbo.IdList READONLY AS SELECT 1\nGO\n";
    // DOMAIN_CATALOG is D because Load always starts the server with database D; Plain has no
    // alias, so all three DOMAIN_* values are NULL.
    for (const Case& c : {
             // DATA_TYPE and the lengths come from the base type, so money_amount shows decimal
             // with precision 12, while the alias name goes to DOMAIN_NAME.
             Case{"base type in DATA_TYPE, alias in DOMAIN_*, the alias's nullability",
                  types,
                  "select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                  "IS_NULLABLE, DOMAIN_CATALOG, DOMAIN_SCHEMA, DOMAIN_NAME from "
                  "INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'T' order by ORDINAL_POSITION",
                  {{"Tax", "varchar", "11", "NULL", "NO", "D", "dbo", "ssn"},
                   {"Amount", "decimal", "NULL", "12", "YES", "D", "dbo", "money_amount"},
                   {"Active", "bit", "NULL", "NULL", "YES", "D", "app", "Flag"},
                   {"Plain", "int", "NULL", "10", "YES", "NULL", "NULL", "NULL"}}},
             Case{"syscolumns names the alias by TYPE_NAME(xusertype), the base by xtype",
                  types,
                  "select name, type_name(xusertype), type_name(xtype) from syscolumns "
                  "where id = object_id('T') order by colid",
                  {{"Tax", "ssn", "varchar"},
                   {"Amount", "money_amount", "decimal"},
                   {"Active", "Flag", "bit"},
                   {"Plain", "int", "int"}}},
             Case{"a table type as a procedure's parameter",
                  types,
                  "select p.name, c.name, c.xtype from sysobjects p join syscolumns c on c.id = "
                  "p.id where p.xtype = 'P'",
                  {{"Take", "@ids", "243"}}},
         }) {
        // The third case joins sysobjects to syscolumns on the procedure's id, so a parameter of a
        // table type must appear as a syscolumns row named with its @.
        Check(c);
    }
}

// Table-level quirks and computed columns; every case uses the same INFORMATION_SCHEMA query
// restricted to table T.
TEST(ScriptConstructs, ColumnsAndTableOptions) {
    const char* columns =
        "select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
        "NUMERIC_SCALE, IS_NULLABLE, COLLATION_NAME from INFORMATION_SCHEMA.COLUMNS "
        "where TABLE_NAME = 'T' order by ORDINAL_POSITION";
    // Where a case expects the server's default collation on a text column,
    // SQL_Latin1_General_CP1_CI_AS is the value that column reads.
    for (const Case& c : {
             // A trailing comma before the closing parenthesis must not produce an extra column or
             // a refusal; the result is just A and B.
             Case{"a comma before the closing parenthesis",
                  "CREATE TABLE T (A int NOT NULL, B int,\n)\n",
                  columns,
                  {{"A", "int", "NULL", "10", "0", "NO", "NULL"},
                   {"B", "int", "NULL", "10", "0", "YES", "NULL"}}},
             Case{"typed XML, COLLATE, MASKED WITH",
                  "CREATE TABLE T (\n"
                  "  Doc xml(CONTENT dbo.OrderSchemas) NULL,\n"
                  "  Name nvarchar(30) COLLATE Latin1_General_CS_AS NOT NULL,\n"
                  "  Email varchar(80) MASKED WITH (FUNCTION = 'email()') NULL)\n",
                  columns,
                  {{"Doc", "xml", "-1", "NULL", "NULL", "YES", "NULL"},
                   {"Name", "nvarchar", "30", "NULL", "NULL", "NO", "Latin1_General_CS_AS"},
                   {"Email", "varchar", "80", "NULL", "NULL", "YES",
                    "SQL_Latin1_General_CP1_CI_AS"}}},
             Case{"computed columns typed from their expressions",
                  "CREATE TABLE T (\n"
                  "  Price decimal(9, 2) NOT NULL, Qty int NOT NULL,\n"
                  "  Name nvarchar(20) COLLATE Latin1_General_BIN NOT NULL,\n"
                  "  Total AS Price * Qty PERSISTED,\n"
                  "  Safe AS ISNULL(Qty, 0),\n"
                  "  Kept AS Price * Qty PERSISTED NOT NULL,\n"
                  "  Label AS Name + N'!')\n",
                  columns,
                  {{"Price", "decimal", "NULL", "9", "2", "NO", "NULL"},
                   {"Qty", "int", "NULL", "10", "0", "NO", "NULL"},
                   {"Name", "nvarchar", "20", "NULL", "NULL", "NO", "Latin1_General_BIN"},
                   {"Total", "decimal", "NULL", "20", "2", "YES", "NULL"},
                   {"Safe", "int", "NULL", "10", "0", "NO", "NULL"},
                   {"Kept", "decimal", "NULL", "20", "2", "NO", "NULL"},
                   {"Label", "nvarchar", "21", "NULL", "NULL", "YES", "Latin1_General_BIN"}}},
             Case{"a computed column added by ALTER TABLE",
                  "CREATE TABLE T (A int NOT NULL)\nALTER TABLE T ADD B AS A * 2\n"
                  "CREATE TABLE U (X int)\n",
                  columns,
                  {{"A", "int", "NULL", "10", "0", "NO", "NULL"},
                   {"B", "int", "NULL", "10", "0", "YES", "NULL"}}},
             Case{
                 "a computed column beyond the reader is kept, with a warning",
                 "CREATE TABLE T (A int, B AS dbo.Fn(A))\n",
                 columns,
                 {{"A", "int", "NULL", "10", "0", "YES", "NULL"},
                  {"B", "nvarchar", "4000", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"}},
                 "schema.sql:1: warning: the type of function 'Fn' in computed column 'B'"},
         }) {
        Check(c);
    }
}

// System-versioned tables, memory-optimized tables and index kinds beyond rowstore, checked
// through sysindexes, sysindexkeys and INFORMATION_SCHEMA.
TEST(ScriptConstructs, TemporalMemoryOptimizedAndSpecialIndexes) {
    // The LEFT JOIN keeps an index in the result even if it has no key rows, and the ordering
    // fixes the row order so that EXPECT_EQ can compare the lists directly.
    const char* indexes =
        "select o.name, i.name, i.indid, k.colid, k.keyno from sysindexes i join sysobjects o "
        "on o.id = i.id left join sysindexkeys k on k.id = i.id and k.indid = i.indid "
        "where o.xtype = 'U' order by o.name, i.indid, k.keyno, k.colid";
    // In the first case ValidFrom and ValidTo are HIDDEN, yet the expected count of three columns
    // for both T and THistory shows that hidden columns are still listed and copied to the history
    // table.
    for (const Case& c : {
             // HISTORY_TABLE names a table the script never creates, so the server must make
             // THistory itself.
             Case{"a temporal table gets its history table, clustered on the period",
                  "CREATE TABLE dbo.T (\n"
                  "  Id int NOT NULL PRIMARY KEY,\n"
                  "  ValidFrom datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,\n"
                  "  ValidTo datetime2 GENERATED ALWAYS AS ROW END HIDDEN NOT NULL,\n"
                  "  PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)\n"
                  ") WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.THistory))\n",
                  "select t.TABLE_NAME, count(*) from INFORMATION_SCHEMA.TABLES t join "
                  "INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME group by "
                  "t.TABLE_NAME order by 1",
                  {{"T", "3"}, {"THistory", "3"}}},
             Case{"history table's index",
                  "CREATE TABLE dbo.T (\n"
                  "  Id int NOT NULL PRIMARY KEY,\n"
                  "  ValidFrom datetime2 GENERATED ALWAYS AS ROW START NOT NULL,\n"
                  "  ValidTo datetime2 GENERATED ALWAYS AS ROW END NOT NULL,\n"
                  "  PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)\n"
                  ") WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.THistory))\n",
                  "select i.name, i.indid, k.colid, k.keyno from sysindexes i join sysindexkeys "
                  "k on k.id = i.id and k.indid = i.indid where i.id = object_id('THistory') "
                  "order by k.keyno",
                  {{"ix_THistory", "1", "3", "1"}, {"ix_THistory", "1", "2", "2"}}},
             Case{"memory-optimized: hash and column indexes",
                  "CREATE TABLE dbo.Hot (\n"
                  "  Id int NOT NULL CONSTRAINT PK_Hot PRIMARY KEY NONCLUSTERED HASH\n"
                  "    WITH (BUCKET_COUNT = 1024),\n"
                  "  Code int NOT NULL INDEX IX_Code NONCLUSTERED,\n"
                  "  INDEX IX_Hash NONCLUSTERED HASH (Code) WITH (BUCKET_COUNT = 64)\n"
                  ") WITH (MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_ONLY)\n",
                  "select i.name, i.indid from sysindexes i where i.id = object_id('Hot') and "
                  "i.indid > 0 order by i.indid",
                  {{"PK_Hot", "2"}, {"IX_Hash", "3"}, {"IX_Code", "4"}}},
             Case{"columnstore columns have no key position; XML and spatial indexes are not "
                  "in sysindexes",
                  "CREATE TABLE dbo.F (A int, B int)\n"
                  "CREATE TABLE dbo.P (Id int CONSTRAINT PK_P PRIMARY KEY, X xml)\n"
                  "CREATE TABLE dbo.Q (Id int CONSTRAINT PK_Q PRIMARY KEY, Amount int)\n"
                  "CREATE TABLE dbo.S (Id int CONSTRAINT PK_S PRIMARY KEY, G geometry)\n"
                  "CREATE CLUSTERED COLUMNSTORE INDEX CCI ON dbo.F\n"
                  "CREATE NONCLUSTERED COLUMNSTORE INDEX NCCI ON dbo.Q (Amount)\n"
                  "CREATE PRIMARY XML INDEX PX ON dbo.P (X)\n"
                  "CREATE SPATIAL INDEX SX ON dbo.S (G) USING GEOMETRY_AUTO_GRID\n"
                  "  WITH (BOUNDING_BOX = (0, 0, 100, 100))\n",
                  indexes,
                  {{"F", "CCI", "1", "1", "0"},
                   {"F", "CCI", "1", "2", "0"},
                   {"P", "PK_P", "1", "1", "1"},
                   {"Q", "PK_Q", "1", "1", "1"},
                   {"Q", "NCCI", "2", "2", "0"},
                   {"S", "PK_S", "1", "1", "1"}},
                  "schema.sql:7: warning: skipped CREATE PRIMARY XML INDEX PX"},
         }) {
        // Check is asked only for the CREATE PRIMARY XML INDEX warning; the spatial index needs
        // only to be absent from sysindexes.
        Check(c);
    }
}

// One script with every kind of module, read through sysobjects, INFORMATION_SCHEMA.ROUTINES and
// OBJECTPROPERTY; the fourth case has a script of its own.
TEST(ScriptConstructs, FunctionsAndTriggers) {
    // Audit is a database-level DDL trigger, which the first case requires to be skipped with a
    // warning that has no line prefix in its expected text.
    const std::string script =
        "CREATE TABLE dbo.T (Id int PRIMARY KEY, Name nvarchar(20))\nGO\n"
        "CREATE FUNCTION dbo.Twice (@x int) RETURNS int AS BEGIN RETURN @x * 2 END\nGO\n"
        "CREATE FUNCTION dbo.Label (@id int) RETURNS nvarchar(30) AS BEGIN RETURN N'x' END\nGO\n"
        "CREATE FUNCTION dbo.Ids () RETURNS TABLE AS RETURN (SELECT Id FROM dbo.T)\nGO\n"
        "CREATE FUNCTION dbo.Many () RETURNS @t TABLE (Id int) AS BEGIN RETURN END\nGO\n"
        "CREATE TRIGGER dbo.TR_T ON dbo.T AFTER INSERT, UPDATE AS SET NOCOUNT ON\nGO\n"
        "CREATE TRIGGER Audit ON DATABASE FOR CREATE_TABLE AS PRINT 'x'\nGO\n"
        "CREATE PROCEDURE dbo.P AS SELECT 1\nGO\n";
    // The first and third cases order by id, so the expected rows also pin that ids grow in the
    // order the objects are created.
    for (const Case& c : {
             // The procedure's xtype and type read "P " with a trailing space, as two-character
             // columns. Only TR_T has a parent, and object_name(parent_obj) resolves it to T.
             Case{"sysobjects: xtypes and the trigger's table",
                  script,
                  "select name, xtype, type, object_name(parent_obj) from sysobjects where "
                  "xtype not in ('U', 'PK') order by id",
                  {{"Twice", "FN", "FN", "NULL"},
                   {"Label", "FN", "FN", "NULL"},
                   {"Ids", "IF", "IF", "NULL"},
                   {"Many", "TF", "TF", "NULL"},
                   {"TR_T", "TR", "TR", "T"},
                   {"P", "P ", "P ", "NULL"}},
                  "warning: skipped DDL trigger Audit"},
             Case{"INFORMATION_SCHEMA.ROUTINES: functions and procedures, no triggers",
                  script,
                  "select ROUTINE_NAME, ROUTINE_TYPE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                  "SQL_DATA_ACCESS, MAX_DYNAMIC_RESULT_SETS from INFORMATION_SCHEMA.ROUTINES "
                  "order by ROUTINE_NAME",
                  {{"Ids", "FUNCTION", "TABLE", "NULL", "READS", "0"},
                   {"Label", "FUNCTION", "nvarchar", "30", "READS", "0"},
                   {"Many", "FUNCTION", "TABLE", "NULL", "READS", "0"},
                   {"P", "PROCEDURE", "NULL", "NULL", "MODIFIES", "-1"},
                   {"Twice", "FUNCTION", "int", "NULL", "READS", "0"}}},
             Case{"OBJECTPROPERTY tells the kinds of module apart",
                  script,
                  "select name, objectproperty(id, 'IsScalarFunction'), objectproperty(id, "
                  "'IsInlineFunction'), objectproperty(id, 'IsTableFunction'), "
                  "objectproperty(id, 'IsTrigger'), objectproperty(id, 'IsProcedure') from "
                  "sysobjects where name in ('Twice', 'Ids', 'Many', 'TR_T', 'P') order by id",
                  {{"Twice", "1", "0", "0", "0", "0"},
                   {"Ids", "0", "1", "1", "0", "0"},
                   {"Many", "0", "0", "1", "0", "0"},
                   {"TR_T", "0", "0", "0", "1", "0"},
                   {"P", "0", "0", "0", "0", "1"}}},
             Case{"sequences and synonyms keep their sysobjects rows",
                  "CREATE TABLE dbo.T (Id int)\n"
                  "CREATE SEQUENCE dbo.OrderNumbers AS int START WITH 1000 INCREMENT BY 1 NO "
                  "CYCLE\n"
                  "CREATE SYNONYM dbo.Things FOR dbo.T\nGO\n",
                  "select name, xtype, object_id('dbo.Things') - id from sysobjects where xtype "
                  "in ('SO', 'SN') order by id",
                  {{"OrderNumbers", "SO", "16000057"}, {"Things", "SN", "0"}}},
             Case{"the program's list of procedures is unchanged",
                  script,
                  "select obj.name as PROCEDURE_NAME from sysobjects obj, "
                  "INFORMATION_SCHEMA.ROUTINES inf where obj.xtype = 'P' and obj.category = 0 "
                  "and obj.name = inf.routine_name",
                  {{"P"}}},
         }) {
        Check(c);
    }
}

// The nullability and types of view columns as SQL Server derives them through joins, APPLY,
// derived tables, CTEs, UNION and PIVOT; the tables are NOT NULL throughout, so any YES comes from
// the query's shape.
TEST(ScriptConstructs, ViewsOverJoinsDerivedTablesCtesAndPivot) {
    const std::string tables =
        "CREATE TABLE A (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NOT NULL)\n"
        "CREATE TABLE B (Id int NOT NULL PRIMARY KEY, AId int NOT NULL, Qty int NOT NULL)\n"
        "CREATE TABLE C (Id int NOT NULL PRIMARY KEY, BId int NOT NULL, Note varchar(10) NOT "
        "NULL)\nGO\n";
    const char* names =
        "select COLUMN_NAME, IS_NULLABLE from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'V' "
        "order by ORDINAL_POSITION";
    // Most cases use names, which reads only COLUMN_NAME and IS_NULLABLE for view V; the XML case
    // uses kColumns for the types too.
    for (const Case& c : {
             // The parentheses make B JOIN C the inner side of A's LEFT JOIN, so Qty and Note
             // become nullable and Name stays NO.
             Case{"A LEFT JOIN (B JOIN C ON ..) ON ..: the nested pair is the outer side",
                  tables + "CREATE VIEW V AS SELECT A.Name, B.Qty, C.Note FROM A LEFT JOIN "
                           "(B JOIN C ON C.BId = B.Id) ON B.AId = A.Id\n",
                  names,
                  {{"Name", "NO"}, {"Qty", "YES"}, {"Note", "YES"}}},
             Case{"A JOIN B JOIN C ON .. ON .. without parentheses",
                  tables + "CREATE VIEW V AS SELECT a.Name, c.Note FROM A a RIGHT JOIN B b JOIN "
                           "C c ON c.BId = b.Id ON b.AId = a.Id\n",
                  names,
                  {{"Name", "YES"}, {"Note", "NO"}}},
             Case{"(A JOIN B ON ..) FULL JOIN C ON ..",
                  tables + "CREATE VIEW V AS SELECT A.Name, C.Note FROM (A JOIN B ON B.AId = "
                           "A.Id) FULL OUTER JOIN C ON C.BId = B.Id\n",
                  names,
                  {{"Name", "YES"}, {"Note", "YES"}}},
             Case{"a derived table with renamed columns, and OUTER APPLY",
                  tables + "CREATE VIEW V AS SELECT d.K, x.Qty FROM (SELECT Id, Name FROM A) "
                           "AS d (K, N) OUTER APPLY (SELECT TOP 1 Qty FROM B WHERE B.AId = d.K) "
                           "x\n",
                  names,
                  {{"K", "NO"}, {"Qty", "YES"}}},
             Case{"correlated references to the enclosing query",
                  tables + "CREATE VIEW V AS SELECT A.Name, (SELECT MAX(B.Qty) FROM B WHERE "
                           "B.AId = A.Id) AS Top1, x.Twice FROM A CROSS APPLY (SELECT A.Id * 2 "
                           "AS Twice) x\n",
                  names,
                  {{"Name", "NO"}, {"Top1", "YES"}, {"Twice", "YES"}}},
             Case{"WITH XMLNAMESPACES and an XML method, typed by its second argument",
                  "CREATE TABLE D (Id int NOT NULL, Doc xml NULL)\nGO\n"
                  "CREATE VIEW V AS WITH XMLNAMESPACES ('urn:x' AS x) SELECT Id, "
                  "Doc.value('(/x:a)[1]', 'nvarchar(20)') AS A FROM D\n",
                  kColumns,
                  {{"Id", "int", "NULL", "10", "0", "NO"},
                   {"A", "nvarchar", "20", "NULL", "NULL", "YES"}}},
             Case{"common table expressions, one using another",
                  tables + "CREATE VIEW V AS WITH s (AId, Total) AS (SELECT AId, SUM(Qty) FROM B "
                           "GROUP BY AId), t AS (SELECT * FROM s) SELECT A.Name, t.Total FROM A "
                           "JOIN t ON t.AId = A.Id\n",
                  names,
                  {{"Name", "NO"}, {"Total", "YES"}}},
             Case{"UNION: names from the first branch, NULL-ness from any",
                  tables + "CREATE VIEW V AS SELECT Id AS Key1, Name FROM A UNION ALL SELECT "
                           "Id, NULL FROM B UNION SELECT NULL, Note FROM C\n",
                  names,
                  {{"Key1", "YES"}, {"Name", "YES"}}},
             Case{"PIVOT: the source's other columns and one per value",
                  tables + "CREATE VIEW V AS SELECT * FROM (SELECT AId, Id, Qty FROM B) s PIVOT "
                           "(SUM(Qty) FOR Id IN ([1], [2])) AS p\n",
                  names,
                  {{"AId", "NO"}, {"1", "YES"}, {"2", "YES"}}},
         }) {
        // PIVOT drops Id and Qty from its source, keeps AId with its NOT NULL, and adds one
        // nullable column per listed value, named 1 and 2.
        Check(c);
    }
}

// A single view whose columns cover SQL Server's rules for result types, lengths, precisions,
// scales, nullability and collation.
TEST(ScriptConstructs, ViewColumnsTypedAsSqlServerTypesThem) {
    // DecOverDec gives scale max(6, 2+9+1) = 12 and precision 9-2+2+12 = 21. Widest would be 77
    // digits with scale 20, so it is capped at 38 and the scale cut to 6. Joined is nvarchar(10+5)
    // = 15.
    Check(
        {"literals, CAST and CONVERT, ISNULL and COALESCE, concatenation, precedence, "
         "aggregates, COLLATE",
         "CREATE TABLE T (I int NOT NULL, S smallint NOT NULL, D decimal(9, 2) NOT NULL,\n"
         "  W decimal(38, 10) NOT NULL,\n"
         "  N nvarchar(10) NOT NULL, V varchar(5) NULL, F float NOT NULL, M money NOT NULL)\n"
         "GO\n"
         "CREATE VIEW V AS SELECT\n"
         "  1 AS IntLit, 12.50 AS DecLit, 'abc' AS StrLit, N'xy' AS NStrLit, NULL AS NullLit,\n"
         "  CAST(I AS varchar(12)) AS CastText, CONVERT(decimal(5, 1), I) AS ConvertDec,\n"
         "  ISNULL(V, 'none') AS IsNullText, COALESCE(V, 'none') AS CoalesceText,\n"
         "  N + V AS Joined, V + V AS Doubled, I + S AS IntSum, I * D AS IntTimesDec,\n"
         "  D / D AS DecOverDec, D + F AS DecPlusFloat, M * I AS MoneyTimesInt,\n"
         "  W * W AS Widest,\n"
         "  DATEADD(day, I, GETDATE()) AS Later, DATEPART(year, GETDATE()) AS Yr,\n"
         "  I / 2 AS IntDiv, COUNT(*) AS Cnt, SUM(D) AS SumDec, AVG(I) AS AvgInt,\n"
         "  MAX(N) AS MaxText, V COLLATE Latin1_General_CS_AS AS Collated,\n"
         "  CASE WHEN I > 0 THEN N ELSE V END AS CaseText\n"
         "FROM T GROUP BY I, S, D, W, N, V, F, M\n",
         "select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
         "NUMERIC_SCALE, IS_NULLABLE, COLLATION_NAME from INFORMATION_SCHEMA.COLUMNS "
         "where TABLE_NAME = 'V' order by ORDINAL_POSITION",
         {{"IntLit", "int", "NULL", "10", "0", "NO", "NULL"},
          {"DecLit", "numeric", "NULL", "4", "2", "NO", "NULL"},
          {"StrLit", "varchar", "3", "NULL", "NULL", "NO", "SQL_Latin1_General_CP1_CI_AS"},
          {"NStrLit", "nvarchar", "2", "NULL", "NULL", "NO", "SQL_Latin1_General_CP1_CI_AS"},
          {"NullLit", "int", "NULL", "10", "0", "YES", "NULL"},
          {"CastText", "varchar", "12", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"},
          {"ConvertDec", "decimal", "NULL", "5", "1", "YES", "NULL"},
          {"IsNullText", "varchar", "5", "NULL", "NULL", "NO", "SQL_Latin1_General_CP1_CI_AS"},
          {"CoalesceText", "varchar", "5", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"},
          {"Joined", "nvarchar", "15", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"},
          {"Doubled", "varchar", "10", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"},
          {"IntSum", "int", "NULL", "10", "0", "YES", "NULL"},
          {"IntTimesDec", "decimal", "NULL", "20", "2", "YES", "NULL"},
          {"DecOverDec", "decimal", "NULL", "21", "12", "YES", "NULL"},
          {"DecPlusFloat", "float", "NULL", "53", "NULL", "YES", "NULL"},
          {"MoneyTimesInt", "money", "NULL", "19", "4", "YES", "NULL"},
          {"Widest", "decimal", "NULL", "38", "6", "YES", "NULL"},
          {"Later", "datetime", "NULL", "NULL", "NULL", "YES", "NULL"},
          {"Yr", "int", "NULL", "10", "0", "YES", "NULL"},
          {"IntDiv", "int", "NULL", "10", "0", "YES", "NULL"},
          {"Cnt", "int", "NULL", "10", "0", "YES", "NULL"},
          {"SumDec", "decimal", "NULL", "38", "2", "YES", "NULL"},
          {"AvgInt", "int", "NULL", "10", "0", "YES", "NULL"},
          {"MaxText", "nvarchar", "10", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"},
          {"Collated", "varchar", "5", "NULL", "NULL", "YES", "Latin1_General_CS_AS"},
          {"CaseText", "nvarchar", "10", "NULL", "NULL", "YES", "SQL_Latin1_General_CP1_CI_AS"}}});
}

// A view column whose type the server cannot derive is kept with a warning, and the same script is
// read through the views and schemas catalog and TYPE_NAME.
TEST(ScriptConstructs, ExpressionsBeyondTheReaderWarnAndViewsAreListed) {
    // CREATE VIEW sits on the fifth line of this script, after two statements each followed by GO,
    // which is why the warning is required to begin with schema.sql:5.
    const std::string script =
        "CREATE SCHEMA rpt\nGO\n"
        "CREATE TABLE T (I int NOT NULL)\nGO\n"
        "CREATE VIEW rpt.V AS SELECT I, CONCAT(I, 'x') AS Odd FROM T WITH CHECK OPTION\nGO\n";
    for (const Case& c : {
             Case{"a column typed by no rule here is kept as nvarchar(4000), with a warning",
                  script,
                  "select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH from "
                  "INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'V' order by ORDINAL_POSITION",
                  {{"I", "int", "NULL"}, {"Odd", "nvarchar", "4000"}},
                  "schema.sql:5: warning: the type of function 'CONCAT' in view 'V'"},
             Case{"INFORMATION_SCHEMA.VIEWS",
                  script,
                  "select TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, CHECK_OPTION, IS_UPDATABLE, "
                  "left(VIEW_DEFINITION, 15) from INFORMATION_SCHEMA.VIEWS",
                  {{"D", "rpt", "V", "CASCADE", "NO", "CREATE VIEW rpt"}}},
             Case{"sys.schemas",
                  script,
                  "select name, schema_id, principal_id from sys.schemas where schema_id < 16384 "
                  "order by schema_id",
                  {{"dbo", "1", "1"},
                   {"guest", "2", "2"},
                   {"INFORMATION_SCHEMA", "3", "3"},
                   {"sys", "4", "4"},
                   {"rpt", "5", "1"}}},
             Case{"TYPE_NAME",
                  script,
                  "select type_name(56), type_name(231), type_name(256), type_name(1000)",
                  {{"int", "nvarchar", "sysname", "NULL"}}},
         }) {
        Check(c);
    }
}

// Each script must make the server refuse to start, with an error that includes the given text;
// where the text has a schema.sql prefix, that is the line of the offending statement.
TEST(ScriptConstructs, RefusedOnlyWhereSqlServerRefuses) {
    // No query is made here, so each case is only a script and a part of the error text it must
    // produce.
    const struct {
        const char* script;
        const char* mentions;
    } cases[] = {
        {"CREATE TABLE T (A int)\nGO\nCREATE TABLE $(Missing).U (A int)\n",
         "schema.sql:3: the scripting variable 'Missing' is not defined"},
        {"CREATE TABLE T (A int)\nGO\nCREATE VIEW V AS SELECT Nope FROM T\n",
         "schema.sql:3: Invalid column name 'Nope'."},
        {"CREATE TABLE T (A int)\nGO\nCREATE VIEW V AS SELECT A + 1 FROM T\n",
         "no column name was specified for column 1"},
        {"CREATE VIEW V AS SELECT A FROM Missing\n", "Invalid object name 'Missing'."},
        {"CREATE TYPE T FROM int\nGO\nEXEC sp_addtype T, 'int'\n",
         "schema.sql:3: the type 'T' already exists"},
        {"CREATE TRIGGER TR ON Missing AFTER INSERT AS SELECT 1\n",
         "the object 'Missing' of trigger 'TR' does not exist"},
        {"CREATE TABLE T (A int)\nGO\nALTER TABLE T SET (SYSTEM_VERSIONING = ON)\n",
         "schema.sql:3: Cannot set SYSTEM_VERSIONING to ON when SYSTEM_TIME period is not "
         "defined."},
        {"CREATE TABLE T (A datetime2 NOT NULL)\nGO\n"
         "ALTER TABLE T ADD PERIOD FOR SYSTEM_TIME (A, Missing)\n",
         "schema.sql:3: column 'Missing' does not exist in table 'T'"},
        {"CREATE TABLE T (A int) WITH (LEDGER = ON (LEDGER_VIEW = T))\n",
         "there is already an object named 'T'"},
    };
    // A new TempDir for each case keeps one case's schema.sql from being read by the next.
    for (const auto& c : cases) {
        TempDir dir;
        const Loaded loaded = Load(dir, c.script);
        // The script's text goes into the failure message, because cases have no names.
        EXPECT_FALSE(loaded.server) << c.script;
        EXPECT_NE(loaded.error.find(c.mentions), std::string::npos) << loaded.error;
    }
}

}  // namespace
}  // namespace catalog_server::testing

namespace catalog_server::testing {
namespace {

// samples/inventory.sql, written the way SSMS "Generate Scripts" writes (UTF-16, bracketed names,
// SET ANSI_NULLS, extended properties, schemas, alias and table types, functions, a trigger,
// views with nested joins and expressions), loads as the second sample database.
class InventorySample : public ::testing::Test {
protected:
    // Reads samples/inventory.sql, requires it to start with the UTF-16 little-endian byte order
    // mark, starts a server on it as database Inventory, and logs the shared client in to it.
    void SetUp() override {
        const std::filesystem::path path = CatalogServerProcess::SamplePath("inventory.sql");
        // Without this check the sample could be re-saved in another encoding and the UTF-16 path
        // would go untested, while every query below would still pass.
        ASSERT_TRUE(ReadFile(path).starts_with("\xFF\xFE")) << "SSMS saves scripts as UTF-16";
        std::string error;
        // The database is Inventory, not the D used by Load, so Login below must name Inventory
        // too.
        server_ = CatalogServerProcess::Start(
            {"--database", "Inventory", "--script", path.string()}, error);
        ASSERT_TRUE(server_) << error;
        ASSERT_TRUE(client_.Connect(server_->port()));
        ASSERT_TRUE(client_.Login("demo", "demo", "Inventory"));
    }

    // Stays empty if Start fails, and the ASSERT in SetUp then stops the test before server_ is
    // used.
    std::optional<CatalogServerProcess> server_;
    RawClient client_;
};

// In the sample, tables and views are grouped into schemas, the modules come in the five kinds,
// and sysreferences holds exactly seven rows.
TEST_F(InventorySample, ObjectsInTheirSchemas) {
    EXPECT_EQ(Ask(client_,
                  "select TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE from "
                  "INFORMATION_SCHEMA.TABLES order by 1, 2"),
              (Rows{{"purchasing", "PurchaseOrder", "BASE TABLE"},
                    {"purchasing", "PurchaseOrderLine", "BASE TABLE"},
                    {"purchasing", "Supplier", "BASE TABLE"},
                    {"purchasing", "vOpenOrders", "VIEW"},
                    {"stock", "Category", "BASE TABLE"},
                    {"stock", "Item", "BASE TABLE"},
                    {"stock", "Level", "BASE TABLE"},
                    {"stock", "vItemLevels", "VIEW"},
                    {"stock", "Warehouse", "BASE TABLE"}}));
    // Ordered by name, so the rows interleave schemas. The procedure's xtype again carries its
    // trailing space.
    EXPECT_EQ(Ask(client_,
                  "select schema_name(uid), name, xtype from sysobjects where xtype in "
                  "('FN', 'IF', 'TF', 'TR', 'P') order by name"),
              (Rows{{"stock", "fnItemsInCategory", "IF"},
                    {"stock", "fnLowStock", "TF"},
                    {"dbo", "fnSkuPrefix", "FN"},
                    {"stock", "trg_Level_Touch", "TR"},
                    {"stock", "usp_Restock", "P "}}));
    EXPECT_EQ(Ask(client_, "select count(*) from sysreferences"), (Rows{{"7"}}));
}

// Columns read both from tables and from the two views; Größe is matched by its non-ASCII name, so
// it must survive the decoding of the UTF-16 file.
TEST_F(InventorySample, ColumnsOfTablesAndViewsAsSqlServerDescribesThem) {
    // Sku in vItemLevels keeps its alias type in DOMAIN_NAME, which shows that a view column
    // passes on its source column's alias type.
    EXPECT_EQ(
        Ask(client_,
            "select TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
            "NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, DOMAIN_NAME from "
            "INFORMATION_SCHEMA.COLUMNS where TABLE_NAME in ('vItemLevels', 'vOpenOrders') or "
            "COLUMN_NAME in ('Family', 'LineTotal', 'Größe') order by TABLE_NAME, "
            "ORDINAL_POSITION"),
        (Rows{{"Item", "Größe", "nvarchar", "10", "NULL", "NULL", "YES", "NULL"},
              {"Item", "Family", "nvarchar", "4", "NULL", "NULL", "YES", "NULL"},
              {"PurchaseOrderLine", "LineTotal", "money", "NULL", "19", "4", "YES", "NULL"},
              {"vItemLevels", "ItemID", "int", "NULL", "10", "0", "NO", "NULL"},
              {"vItemLevels", "Sku", "nvarchar", "20", "NULL", "NULL", "NO", "Sku"},
              {"vItemLevels", "Name", "nvarchar", "100", "NULL", "NULL", "NO", "NULL"},
              {"vItemLevels", "Warehouse", "nvarchar", "50", "NULL", "NULL", "YES", "NULL"},
              {"vItemLevels", "OnHand", "int", "NULL", "10", "0", "NO", "NULL"},
              {"vItemLevels", "Available", "int", "NULL", "10", "0", "YES", "NULL"},
              {"vItemLevels", "StockValue", "decimal", "NULL", "18", "2", "YES", "NULL"},
              {"vItemLevels", "Label", "nvarchar", "153", "NULL", "NULL", "YES", "NULL"},
              {"vOpenOrders", "PurchaseOrderID", "int", "NULL", "10", "0", "NO", "NULL"},
              {"vOpenOrders", "Supplier", "nvarchar", "80", "NULL", "NULL", "NO", "NULL"},
              {"vOpenOrders", "OrderedOn", "date", "NULL", "NULL", "NULL", "NO", "NULL"},
              {"vOpenOrders", "Lines", "int", "NULL", "10", "0", "YES", "NULL"},
              {"vOpenOrders", "Amount", "money", "NULL", "19", "4", "YES", "NULL"},
              {"vOpenOrders", "StatusText", "varchar", "15", "NULL", "NULL", "YES", "NULL"}}));
}

}  // namespace
}  // namespace catalog_server::testing
