// The T-SQL to SQLite translation, text in and text out, and the script reader's names, ids,
// warnings and errors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine_test_support.h"
#include "lexer.h"
#include "script_reader.h"
#include "translator.h"

namespace catalog_server::testing {
namespace {

// Table-driven tests for the T-SQL to SQLite translator and for the script reader that builds
// catalog objects. The translator tests run each statement through the Translate helper, whose
// fixed table and global resolvers make sysobjects, INFORMATION_SCHEMA views and @@spid the only
// names that resolve. The reader tests feed script text through Read, which collects the first
// error, the warnings and the finished Database together. Other tests go through LoadCatalog and
// query a live session with Query to check what the loaded catalog reports.
struct TranslationCase {
    const char* tsql;
    const char* sqlite;
};

std::variant<Translation, SqlError> Translate(const std::string& text,
                                              const Parameters& parameters = {}) {
    // Static so the tokens outlive the call, since the returned translation may refer to them;
    // each call overwrites them, so use a result before calling Translate again.
    static std::vector<Token> tokens;
    tokens = Lex(text).tokens;
    // Only a bare sysobjects or a two-part INFORMATION_SCHEMA name resolves. For example,
    // sys.objects has two parts but the wrong first part, so it gets nullopt and fails like
    // Orders.
    const TableResolver tables =
        [](const std::vector<std::string>& parts) -> std::optional<std::string> {
        if (parts.size() == 1 && parts[0] == "sysobjects") {
            return "sysobjects";
        }
        if (parts.size() == 2 && parts[0] == "INFORMATION_SCHEMA") {
            return "INFORMATION_SCHEMA." + parts[1];
        }
        return std::nullopt;
    };
    // Only @@spid resolves, to the literal 51, so "select @@spid" becomes "SELECT 51" and any
    // other global is unknown.
    const GlobalResolver globals = [](const std::string& name) -> std::optional<GlobalValue> {
        if (name == "@@spid") {
            return GlobalValue{"51", Column{}};
        }
        return std::nullopt;
    };
    // Translates the whole token range from the first token to the end.
    return TranslateSelect(tokens, 0, tokens.size(), tables, globals, parameters);
}

TEST(Translator, RewritesTSqlIntoSqlite) {
    // The cases show the rules: bracket quoting becomes double quotes; every table gets an alias,
    // either its own name or the view's last part; TOP n turns into a trailing LIMIT, even inside
    // a subquery; !< and !> become >= and <=; + with strings becomes ||; name = expr becomes AS;
    // left, right and isnull become tsql_ functions; and nolock hints, COLLATE, and convert's
    // length and style are dropped.
    const std::vector<TranslationCase> cases = {
        {"select [name] from [sysobjects]", R"(SELECT "name" FROM "sysobjects" AS "sysobjects")"},
        {"select name from sysobjects o where o.id = 1",
         R"(SELECT "name" FROM "sysobjects" AS "o" WHERE "o"."id" = 1)"},
        {"select TABLE_NAME from INFORMATION_SCHEMA.TABLES",
         R"(SELECT "TABLE_NAME" FROM "INFORMATION_SCHEMA.TABLES" AS "TABLES")"},
        {"select INFORMATION_SCHEMA.TABLES.TABLE_NAME from INFORMATION_SCHEMA.TABLES t",
         R"(SELECT "TABLES"."TABLE_NAME" FROM "INFORMATION_SCHEMA.TABLES" AS "t")"},
        {"select top 5 name from sysobjects order by name",
         R"(SELECT "name" FROM "sysobjects" AS "sysobjects" ORDER BY "name" LIMIT 5)"},
        {"select name from sysobjects where id in (select top (2) id from sysobjects)",
         R"(SELECT "name" FROM "sysobjects" AS "sysobjects" WHERE "id" IN ( SELECT "id" FROM "sysobjects" AS "sysobjects" LIMIT 2 ))"},
        {"select N'Größe', 'it''s'", R"(SELECT 'Größe' , 'it''s')"},
        {"select 1 where 2 !< 1 and 1 !> 2 and 1 <> 2",
         "SELECT 1 WHERE 2 >= 1 AND 1 <= 2 AND 1 <> 2"},
        {"select '[' + name + ']' from sysobjects",
         R"(SELECT '[' || "name" || ']' FROM "sysobjects" AS "sysobjects")"},
        {"select n = count(*) from sysobjects",
         R"(SELECT count ( * ) AS "n" FROM "sysobjects" AS "sysobjects")"},
        {"select left(name, 2), right(name, 1), isnull(name, '') from sysobjects",
         R"(SELECT tsql_left ( "name" , 2 ) , tsql_right ( "name" , 1 ) , tsql_isnull ( "name" , '' ) FROM "sysobjects" AS "sysobjects")"},
        {"select name from sysobjects with (nolock)",
         R"(SELECT "name" FROM "sysobjects" AS "sysobjects")"},
        {"select convert(nvarchar(10), id, 120) from sysobjects",
         R"(SELECT CAST( "id" AS nvarchar ) FROM "sysobjects" AS "sysobjects")"},
        {"select cast(id as varchar(max)) from sysobjects",
         R"(SELECT CAST( "id" AS varchar ) FROM "sysobjects" AS "sysobjects")"},
        {"select name collate Latin1_General_CS_AS from sysobjects",
         R"(SELECT "name" FROM "sysobjects" AS "sysobjects")"},
        {"select @@spid, @P1", "SELECT 51 , @p1"},
    };
    // Every case gets this parameter map, but only the last one uses it; @P1 finds the @p1 entry
    // and is written in lowercase.
    const Parameters parameters = {{"@p1", Value{std::int64_t{1}}}};
    for (const auto& c : cases) {
        const auto result = Translate(c.tsql, parameters);
        // ASSERT stops the loop at the first failing case and prints the translator's error
        // message.
        ASSERT_TRUE(std::holds_alternative<Translation>(result))
            << c.tsql << ": " << std::get<SqlError>(result).message;
        EXPECT_EQ(std::get<Translation>(result).sql, c.sqlite) << c.tsql;
    }
}

TEST(Translator, RefusesWhatItCannotServe) {
    // Each case expects a specific error number. Both unresolved tables share one number, and the
    // undeclared variable and unknown global share another. TOP PERCENT, an unclosed parenthesis,
    // a bare keyword and a ? placeholder are each refused with their own number.
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"select * from sys.objects", 208},
        {"select * from Orders", 208},
        {"select @undeclared", 137},
        {"select @@nosuch", 137},
        {"select top 5 percent name from sysobjects", 50000},
        {"select name from sysobjects where (id = 1", 102},
        {"select key from sysobjects", 156},
        {"select name from sysobjects where id = ?", 102},
    };
    for (const auto& [sql, number] : cases) {
        const auto result = Translate(sql);
        ASSERT_TRUE(std::holds_alternative<SqlError>(result)) << sql;
        EXPECT_EQ(std::get<SqlError>(result).number, number) << sql;
    }
}

TEST(Translator, NamesOutputColumnsAsTheServerDoes) {
    // Covers each way an output gets a name: a bare column, a qualified column (named by its last
    // part), name = expr, AS, an implicit alias after a literal, and unnamed expressions.
    const auto result = Translate(
        "select name, obj.id, 1, x = 2, 3 as y, 'a' z, object_name(1) from sysobjects obj");
    ASSERT_TRUE(std::holds_alternative<Translation>(result));
    const auto& outputs = std::get<Translation>(result).outputs;
    std::vector<std::string> names;
    for (const auto& o : outputs) {
        names.push_back(o.named ? o.name : "<none>");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"name", "id", "<none>", "x", "y", "z", "<none>"}));
    // object_name(1) has no name but still carries a type, nvarchar with a maximum length of 128;
    // this checks the type is present before it is dereferenced.
    ASSERT_TRUE(outputs[6].type);
    EXPECT_EQ(outputs[6].type->type, ColumnType::NVarChar);
    EXPECT_EQ(outputs[6].type->maxLength, 128);
}

// ---- script reader ----

struct Loaded {
    // The database Finish returned, filled even when reading stopped with an error.
    Database db;
    // Set only when ReadText returned false.
    std::optional<LoadError> error;
    std::vector<ScriptWarning> warnings;
};

// Reads one script as the file test.sql into a database named Test. It takes the error and
// warnings from the reader before calling Finish, and calls Finish whether or not reading failed.
Loaded Read(const std::string& script) {
    ScriptReader reader("Test");
    Loaded out;
    if (!reader.ReadText("test.sql", script)) {
        out.error = reader.error();
    }
    out.warnings = reader.warnings();
    out.db = reader.Finish();
    return out;
}

// Returns the first object in db.objects with the given xtype whose name starts with prefix (rfind
// at position 0), or nullptr if there is none.
const ObjectDef* Find(const Database& db, const std::string& xtype, const std::string& prefix) {
    for (const auto& o : db.objects) {
        if (o.xtype == xtype && o.name.rfind(prefix, 0) == 0) {
            return &o;
        }
    }
    return nullptr;
}

TEST(ScriptReader, GivesUnnamedConstraintsServerStyleNamesAndStableIds) {
    const std::string script =
        "CREATE TABLE Customizations (Id int PRIMARY KEY, ProductCode int UNIQUE,\n"
        "  Amount int CHECK (Amount > 0), Kind int DEFAULT 1, CHECK (Id <> Amount))\n"
        "GO\n"
        "CREATE TABLE T2 (Id int NOT NULL, CustomizationId int REFERENCES Customizations (Id))\n";
    const Loaded a = Read(script);
    ASSERT_FALSE(a.error);
    ASSERT_EQ(a.db.objects.front().id, 245575913);  // the first user object of a new database
    // Generated names take a shortened table name, here Customiz, followed by a 16-character
    // suffix.
    const ObjectDef* pk = Find(a.db, "PK", "PK__Customiz__");
    ASSERT_TRUE(pk);
    EXPECT_EQ(pk->name.size(), std::string("PK__Customiz__").size() + 16);
    char hex[9];
    // The last 8 characters are the PK's id minus 16000057, printed as 8 upper-case hex digits;
    // hex holds those 8 digits plus the terminating NUL.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(pk->id - 16000057));
    EXPECT_EQ(pk->name.substr(pk->name.size() - 8), hex);
    EXPECT_TRUE(Find(a.db, "UQ", "UQ__Customiz__"));
    // Column-level checks and defaults also carry a shortened column name, Amoun or Kind.
    EXPECT_TRUE(Find(a.db, "C", "CK__Customiza__Amoun__"));
    EXPECT_TRUE(Find(a.db, "D", "DF__Customiza__Kind__"));
    const ObjectDef* tableCheck = nullptr;
    for (const auto& o : a.db.objects) {
        // The table-level CHECK (Id <> Amount) is the only C object whose name lacks Amoun, so it
        // is the one this loop picks.
        if (o.xtype == "C" && o.name.find("Amoun") == std::string::npos) {
            tableCheck = &o;
        }
    }
    ASSERT_TRUE(tableCheck);
    EXPECT_EQ(tableCheck->name.rfind("CK__Customiza__", 0), 0u);
    // A table-level check has only an 8-character suffix, with no column part.
    EXPECT_EQ(tableCheck->name.size(), std::string("CK__Customiza__").size() + 8);
    const ObjectDef* fk = Find(a.db, "F", "FK__T2__Customizatio__");
    ASSERT_TRUE(fk);
    // Unlike the PK, the foreign key's suffix is its own id in hex, with no offset.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(fk->id));
    EXPECT_EQ(fk->name.substr(fk->name.size() - 8), hex);

    // A second read of the same script must give identical ids and names in the same order, so
    // generated names don't depend on anything outside the script.
    const Loaded b = Read(script);
    ASSERT_EQ(a.db.objects.size(), b.db.objects.size());
    for (std::size_t i = 0; i < a.db.objects.size(); ++i) {
        EXPECT_EQ(a.db.objects[i].id, b.db.objects[i].id);
        EXPECT_EQ(a.db.objects[i].name, b.db.objects[i].name);
    }
}

TEST(ScriptReader, AssignsIndexIdsAsTheServerDoes) {
    // The clustered index gets indid 1 even though it is created last. The nonclustered primary
    // key and the plain index then follow in creation order, as 2 and 3.
    const Loaded l = Read(
        "CREATE TABLE H (A int NOT NULL CONSTRAINT PK_H PRIMARY KEY NONCLUSTERED, B int, C int)\n"
        "CREATE INDEX IX_B ON H (B DESC)\n"
        "CREATE CLUSTERED INDEX CX_C ON H (C)\n"
        "CREATE TABLE U (A int NOT NULL, B int NOT NULL, CONSTRAINT UQ_U UNIQUE CLUSTERED (B),\n"
        "  CONSTRAINT PK_U PRIMARY KEY (A))\n");
    ASSERT_FALSE(l.error) << l.error->reason;
    std::vector<std::pair<int, std::string>> h;
    for (const auto& ix : l.db.tables[0].indexes) {
        h.emplace_back(ix.indid, ix.name);
    }
    EXPECT_EQ(h, (std::vector<std::pair<int, std::string>>{{1, "CX_C"}, {2, "PK_H"}, {3, "IX_B"}}));
    std::vector<std::pair<int, std::string>> u;
    for (const auto& ix : l.db.tables[1].indexes) {
        u.emplace_back(ix.indid, ix.name);
    }
    // In U, the clustered unique constraint takes 1 and the primary key takes 2.
    EXPECT_EQ(u, (std::vector<std::pair<int, std::string>>{{1, "UQ_U"}, {2, "PK_U"}}));
}

TEST(ScriptReader, SkipsWhatItDoesNotModelWithWarnings) {
    const Loaded l = Read(
        "SET ANSI_NULLS ON\n"
        "GO\n"
        "USE Test\n"
        "GO\n"
        "IF EXISTS (SELECT * FROM sysobjects WHERE name = 'T') DROP TABLE T\n"
        "GO\n"
        "CREATE TABLE T (Id int)\n"
        "INSERT INTO T VALUES (1)\n"
        "GRANT SELECT ON T TO public\n"
        "GO\n"
        "CREATE TRIGGER TR ON T AFTER INSERT AS\n"
        "  CREATE TABLE NotATable (X int)\n"
        "GO\n"
        "EXEC sp_addextendedproperty 'x', 'y'\n");
    ASSERT_FALSE(l.error);
    std::vector<std::pair<int, std::string>> seen;
    for (const auto& w : l.warnings) {
        EXPECT_EQ(w.file, "test.sql");
        // The message is cut at " (" so only its fixed start is compared; the line is where each
        // skipped statement begins.
        seen.emplace_back(w.line, w.message.substr(0, w.message.find(" (")));
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "skipped statement SET"},
                                                              {3, "skipped statement USE"},
                                                              {5, "skipped statement IF"},
                                                              {8, "skipped statement INSERT"},
                                                              {9, "skipped statement GRANT"},
                                                              {14, "skipped statement EXEC"}}));
    // The trigger is kept, its body is not run.
    ASSERT_EQ(l.db.tables.size(), 1u);
    ASSERT_EQ(l.db.procedures.size(), 1u);
    EXPECT_EQ(l.db.procedures[0].xtype, "TR");
    // The trigger is recorded as a procedure-like object whose parent is T.
    EXPECT_EQ(l.db.procedures[0].parentId, l.db.tables[0].id);
}

TEST(ScriptReader, StopsWithFileLineAndReason) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"CREATE TABLE T (Id int)\nGO\nCREATE TABLE U (Name nvarchar(10) DEFAULT 'x)\n", 3},
        {"CREATE TABLE T (\n  Id nosuchtype\n)\n", 2},
        {"CREATE TABLE T (Id int)\nCREATE TABLE T (Id int)\n", 2},
        {"CREATE TABLE T (Id int REFERENCES Missing (Id))\n", 1},
        {"CREATE TABLE P (Id int PRIMARY KEY)\nCREATE TABLE C (X int REFERENCES P (Nope))\n", 2},
        {"CREATE TABLE T (Id int)\nCREATE INDEX IX ON T (Nope)\n", 2},
        {"CREATE TABLE nosuch.T (Id int)\n", 1},
        {"/* never closed\nCREATE TABLE T (Id int)\n", 1},
    };
    for (const auto& [script, line] : cases) {
        const Loaded l = Read(script);
        ASSERT_TRUE(l.error) << script;
        EXPECT_EQ(l.error->file, "test.sql");
        EXPECT_EQ(l.error->line, line) << script << l.error->reason;
        EXPECT_FALSE(l.error->reason.empty());
    }
    // A missing file fails the whole load, with no catalog, and the error names the path that
    // could not be read.
    const LoadResult missing = LoadCatalog({ScriptSource{"X", {"/nonexistent/file.sql"}, 0}});
    EXPECT_FALSE(missing.catalog);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->file, "/nonexistent/file.sql");
}

TEST(ScriptReader, KeepsProcedureTextAsWrittenAndDerivesViewColumns) {
    // Written with CRLF endings and a leading comment, so the stored text must keep both byte for
    // byte.
    const std::string proc = "-- returns one\r\nCREATE PROC dbo.One @X int = 1 AS SELECT 1\r\n";
    const Loaded l =
        Read("CREATE TABLE T (Id int NOT NULL, Name nvarchar(20) NULL)\nGO\n" + proc +
             "GO\nCREATE VIEW V AS SELECT t.Id, Label = t.Name, t.Name AS Copy FROM T t\nGO\n");
    ASSERT_FALSE(l.error) << l.error->reason;
    ASSERT_EQ(l.db.procedures.size(), 1u);
    EXPECT_EQ(l.db.procedures[0].text, proc);
    ASSERT_EQ(l.db.procedures[0].parameters.size(), 1u);
    EXPECT_EQ(l.db.procedures[0].parameters[0].name, "@X");
    // The view is the last table. Its columns take their names from t.Id, Label = and AS Copy, and
    // their type, length and nullability come from T's columns.
    const TableDef& view = l.db.tables.back();
    ASSERT_TRUE(view.view);
    ASSERT_EQ(view.columns.size(), 3u);
    EXPECT_EQ(view.columns[0].name, "Id");
    EXPECT_EQ(view.columns[0].type.name, "int");
    EXPECT_FALSE(view.columns[0].nullable);
    EXPECT_EQ(view.columns[1].name, "Label");
    EXPECT_EQ(view.columns[1].type.length, 20);
    EXPECT_EQ(view.columns[2].name, "Copy");
}

TEST(ScriptReader, StatisticsHypotheticalAndDisabledIndexesAnswerAsTheServer) {
    // The process id in the name keeps concurrent test runs from writing to the same temporary
    // file.
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("index-kinds-" + std::to_string(::getpid()));
    {
        // The stream is closed at the end of this block, so the file is complete before
        // LoadCatalog reads it.
        std::ofstream out(script);
        out << "CREATE TABLE dbo.R (A int NOT NULL CONSTRAINT PK_R PRIMARY KEY, B int, C int)\n"
               "CREATE STATISTICS ST_R ON dbo.R (B, C) WITH FULLSCAN\n"
               "CREATE INDEX IX_R_B ON dbo.R (B DESC)\n"
               "ALTER INDEX IX_R_B ON dbo.R DISABLE\n"
               "CREATE CLUSTERED INDEX _dta_R_C ON dbo.R (C) WITH STATISTICS_ONLY = -1\n"
               "GO\n"
               "CREATE TABLE dbo.S (A int NOT NULL CONSTRAINT PK_S PRIMARY KEY, B int)\n"
               "CREATE INDEX IX_S_B ON dbo.S (B)\n"
               "ALTER INDEX PK_S ON dbo.S DISABLE\n"
               "ALTER INDEX PK_S ON dbo.S REBUILD WITH (ONLINE = OFF)\n";
    }
    const LoadResult loaded = LoadCatalog({ScriptSource{"Kinds", {script.string()}, 0}});
    // Removed before any assertion, so a failing check still deletes the file.
    std::filesystem::remove(script);
    ASSERT_TRUE(loaded.catalog) << (loaded.error ? loaded.error->reason : "");
    // CREATE STATISTICS, ALTER INDEX and the WITH options all have to be read without warnings;
    // front() is only evaluated when the list is not empty.
    EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front().message;
    auto session = loaded.catalog->OpenSession("Kinds");
    // Statistics share the indexes' ids but have no keys; a hypothetical clustered index
    // leaves the real one in place.
    EXPECT_EQ(Query(*session,
                    "select name,indid,INDEXPROPERTY(id,name,'IsStatistics'),"
                    "INDEXPROPERTY(id,name,'IsHypothetical'),INDEXPROPERTY(id,name,'IsDisabled'),"
                    "(select count(*) from sysindexkeys k where k.id=i.id and k.indid=i.indid) "
                    "from sysindexes i where id=object_id(N'dbo.R') order by indid"),
              (Rows{{"PK_R", "1", "0", "0", "0", "1"},
                    {"ST_R", "2", "1", "0", "0", "0"},
                    {"IX_R_B", "3", "0", "0", "1", "1"},
                    {"_dta_R_C", "4", "0", "1", "0", "1"}}));
    // Statistics ST_R (indid 2) has no keys, so its key property is NULL, while IX_R_B's single
    // key (indid 3) was declared DESC and reports 1.
    EXPECT_EQ(Query(*session,
                    "select INDEXKEY_PROPERTY(object_id(N'dbo.R'),2,1,'IsDescending'),"
                    "INDEXKEY_PROPERTY(object_id(N'dbo.R'),3,1,'IsDescending')"),
              (Rows{{"NULL", "1"}}));
    // A disabled clustered index takes the table's other indexes with it; its rebuild brings
    // back only itself.
    EXPECT_EQ(Query(*session,
                    "select name,INDEXPROPERTY(id,name,'IsDisabled') from sysindexes where "
                    "id=object_id(N'dbo.S') order by indid"),
              (Rows{{"PK_S", "0"}, {"IX_S_B", "1"}}));
}

TEST(ScriptReader, GeneratedTablesHaveKeysIndexesAndRelations) {
    // No files and a count of 30 make the loader generate the Bench tables instead of reading
    // scripts.
    const LoadResult loaded = LoadCatalog({ScriptSource{"Bench", {}, 30}});
    ASSERT_TRUE(loaded.catalog);
    auto session = loaded.catalog->OpenSession("Bench");
    // Each of the 30 generated tables has one primary key.
    EXPECT_EQ(Query(*session,
                    "select count(*) from INFORMATION_SCHEMA.TABLE_CONSTRAINTS where "
                    "CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              (Rows{{"30"}}));
    // The tables are joined by 29 references, one fewer than there are tables.
    EXPECT_EQ(Query(*session, "select count(*) from sysreferences"), (Rows{{"29"}}));
    // indid above 1 counts the nonclustered indexes; there are 10 of them.
    EXPECT_EQ(Query(*session, "select count(*) from sysindexes where indid > 1"), (Rows{{"10"}}));
}

}  // namespace
}  // namespace catalog_server::testing
