// Logic of the catalog and relation queries, against an in-memory fake server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/catalog_loads.h"
#include "db/catalog_queries.h"
#include "db/field_conversion.h"
#include "db/relation_queries.h"
#include "db/run_query.h"
#include "support/fake_database.h"

namespace quillon::db {
namespace {

using testing::FakeAnswer;
using testing::FakeContext;
using testing::FakeServer;

// Counts the engine yields a query makes, so tests can check that a yield comes before each
// follow-up request and not before the first one.
class CountingYield final : public EngineYield {
public:
    void Yield() override { ++count; }
    int count = 0;
};

// ---- conversion of one value into a field ----

struct TextCase {
    const char* what;
    FieldValue value;
    // The field's length in characters; text beyond it is cut.
    std::size_t length;
    std::string expected;
};

TEST(FieldConversion, TextFields) {
    // 300 characters in a field of 255 keep the first 255.
    const std::string longText(300, 'x');
    const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC";  // three two-byte characters
    const TextCase cases[] = {
        {"null is blank", FieldValue(), 255, ""},
        {"text kept", std::string("Orders"), 255, "Orders"},
        {"trailing blanks dropped", std::string("nchar   "), 255, "nchar"},
        {"cut to the field's length", longText, 255, std::string(255, 'x')},
        {"cut counts characters, not bytes", umlauts, 2, "\xC3\xA4\xC3\xB6"},
        {"whole number as text", std::int64_t{-42}, 255, "-42"},
        {"real number as text", 1.5, 255, "1.5"},
    };
    for (const auto& c : cases) {
        // The field starts as "old" in every case, so each result shows the old content replaced,
        // even when null leaves it blank.
        std::string field = "old";
        AssignValue(&field, c.length, c.value);
        EXPECT_EQ(field, c.expected) << c.what;
    }
}

struct NumberCase {
    const char* what;
    FieldValue value;
    std::int32_t expected;
};

// 4,000,000,000 is above the int32 maximum of 2,147,483,647, so it gives 0 rather than a wrapped
// value. Reals are truncated toward zero: 3.9 gives 3 and -3.9 gives -3. Text converts only when,
// apart from surrounding blanks, the whole of it is a number: " 12 " gives 12, but "12abc" gives
// 0.
TEST(FieldConversion, NumberFields) {
    const NumberCase cases[] = {
        {"null is 0", FieldValue(), 0},
        {"whole number", std::int64_t{1977058079}, 1977058079},
        {"negative", std::int64_t{-7}, -7},
        {"beyond LONG does not convert", std::int64_t{4'000'000'000}, 0},
        {"real truncated", 3.9, 3},
        {"negative real truncated", -3.9, -3},
        {"numeric text", std::string(" 12 "), 12},
        {"text that is no number", std::string("abc"), 0},
        {"text with a number in front", std::string("12abc"), 0},
        {"empty text", std::string(), 0},
    };
    for (const auto& c : cases) {
        // The preset 99 shows that a failed conversion writes 0 instead of leaving the old value.
        std::int32_t field = 99;
        AssignValue(&field, 0, c.value);
        EXPECT_EQ(field, c.expected) << c.what;
    }
    std::uint8_t byte = 9;
    // 300 does not fit a byte, so the field gets 0, not the 44 that a wrap modulo 256 would give.
    AssignValue(&byte, 0, std::int64_t{300});
    EXPECT_EQ(byte, 0) << "a BYTE field takes 0 to 255 only";
}

// ---- RunQuery ----

TEST(RunQuery, ByNameMatchesLabelsInAnyLetterCaseAndIgnoresOtherColumns) {
    FakeServer server;
    // "Indid " matches INDID despite its case and trailing blank. The 5 under "extra" is ignored,
    // and no column is labelled ID.
    server.answers["q"] = {{"name", "extra", "Indid "}, {{std::string("IX_a"), 5, 2}}};
    auto context = FakeContext(server);
    // The stale row shows that RunQuery empties the vector before it fills it.
    std::vector<IndexRow> rows{IndexRow{"stale", 1, 1}};
    // RunQuery returns false when the query succeeds; true means it failed.
    EXPECT_FALSE(RunQuery(context.get(), "q", rows, MatchMode::ByName));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NAME, "IX_a");
    EXPECT_EQ(rows[0].ID, 0) << "no column of that name: the field stays 0";
    EXPECT_EQ(rows[0].INDID, 2);
}

TEST(RunQuery, ByPositionFillsFieldsInOrderAndIgnoresFurtherColumns) {
    FakeServer server;
    // The first column fills PROCEDURE_NAME and the second PROCEDURE_DEF; the third has no field
    // to go to.
    server.answers["q"] = {{"a", "b", "c"},
                           {{std::string("p1"), std::string("def"), std::string("more")}}};
    auto context = FakeContext(server);
    std::vector<ProcedureRow> rows;
    RunQuery(context.get(), "q", rows, MatchMode::ByPosition);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PROCEDURE_NAME, "p1");
    EXPECT_EQ(rows[0].PROCEDURE_DEF, "def");

    // The same vector is filled again, and the single row replaces the earlier one.
    server.answers["one"] = {{"x"}, {{std::string("only")}}};
    RunQuery(context.get(), "one", rows, MatchMode::ByPosition);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PROCEDURE_DEF, "") << "a field without a column stays blank";
}

TEST(RunQuery, FailureAndEmptyResultBothLeaveAnEmptyQueue) {
    FakeServer server;
    // "empty" has a column but no rows. "no columns" has one row with no columns. "broken" has no
    // answer at all, so the fake fails it.
    server.answers["empty"] = {{"result"}, {}};
    server.answers["no columns"] = {{}, {{}}};
    auto context = FakeContext(server);
    std::vector<TextResult> rows{TextResult{"stale"}};

    EXPECT_TRUE(RunQuery(context.get(), "broken", rows, MatchMode::ByName));
    EXPECT_TRUE(rows.empty());
    rows.push_back({"stale"});
    EXPECT_FALSE(RunQuery(context.get(), "empty", rows, MatchMode::ByName));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(RunQuery(context.get(), "no columns", rows, MatchMode::ByName));
    EXPECT_TRUE(rows.empty()) << "a row without columns appends nothing";
    // liveResults counts the results still open on the fake, so 0 after all three calls means
    // failed, empty and column-less results were all released.
    EXPECT_EQ(server.liveResults, 0) << "every result is released";
}

TEST(RunQuery, TextIsSentWithoutTrailingBlanks) {
    FakeServer server;
    auto context = FakeContext(server);
    std::vector<TextResult> rows;
    // No answer is set, so the query fails, but the text it sends is still recorded, without its
    // trailing blanks.
    RunQuery(context.get(), "select 1   ", rows, MatchMode::ByName);
    EXPECT_EQ(server.sent, std::vector<std::string>{"select 1"});
}

TEST(RunQuery, ReadsEveryRowWhetherTheEndIsAFailedMoveOrEndOfData) {
    // The fake can end its rows either by a failed move or by an end-of-data signal; both endings
    // must give all three rows.
    for (const bool failedMove : {false, true}) {
        FakeServer server;
        server.endByFailedMove = failedMove;
        server.answers["q"] = {{"result"},
                               {{std::int64_t{1}}, {std::int64_t{2}}, {std::int64_t{3}}}};
        auto context = FakeContext(server);
        std::vector<NumberResult> rows;
        RunQuery(context.get(), "q", rows, MatchMode::ByName);
        ASSERT_EQ(rows.size(), 3u) << "end by failed move: " << failedMove;
        EXPECT_EQ(rows[2].RESULT, 3);
    }
}

// ---- catalog queries ----

FakeAnswer TablesRowset(const std::vector<std::vector<std::string>>& tables) {
    // Builds an answer in the column layout of the tables rowset, with REMARKS always null. Each
    // inner vector gives catalog, schema, name and type, so it needs at least four entries.
    FakeAnswer answer{{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}, {}};
    for (const auto& t : tables) {
        answer.rows.push_back({t[0], t[1], t[2], t[3], FieldValue()});
    }
    return answer;
}

// With no tables in the rowset, the rowset request is the only one sent.
TEST(QueryTables, EmptyRowsetCostsNoIdRequests) {
    FakeServer server;
    server.tables = TablesRowset({});
    auto context = FakeContext(server);
    std::vector<TableRow> tables;
    QueryTables(context.get(), tables);
    EXPECT_TRUE(tables.empty());
    EXPECT_EQ(server.sent, std::vector<std::string>{FakeServer::kTablesRowset});
}

// Each object gets one object_id request, sent only after the rowset is released. A quote is
// doubled, a closing bracket is doubled, and a dot stays inside its brackets. Objects of every
// type are returned.
TEST(QueryTables, OneIdRequestPerObjectWithEscapedNamesAfterTheRowsetIsReleased) {
    FakeServer server;
    server.tables = TablesRowset({{"Orders", "dbo", "Customers", "TABLE"},
                                  {"Orders", "dbo", "O'Neil", "TABLE"},
                                  {"Orders", "sales", "Order.Lines", "VIEW"},
                                  {"Orders", "dbo", "odd]name", "SYSTEM TABLE"}});
    // Each id is the length of the text that asked for it, so the id shows which request filled
    // which table; Customers' O'Neil neighbour, the second table, gets the length of expected[2].
    server.answerOf = [](const std::string& sql) -> std::optional<FakeAnswer> {
        return FakeAnswer{{"result"}, {{std::int64_t(sql.size())}}};
    };
    CountingYield yield;
    auto context = FakeContext(server, &yield);
    std::vector<TableRow> tables;
    QueryTables(context.get(), tables);

    const std::vector<std::string> expected = {
        FakeServer::kTablesRowset,
        "select object_id(N'[Orders].[dbo].[Customers]') as result",
        "select object_id(N'[Orders].[dbo].[O''Neil]') as result",
        "select object_id(N'[Orders].[sales].[Order.Lines]') as result",
        "select object_id(N'[Orders].[dbo].[odd]]name]') as result",
    };
    EXPECT_EQ(server.sent, expected);
    // liveResultsAtLastRequest is the count of open results when the last request went out; 0
    // means the rowset was closed before the id requests.
    EXPECT_EQ(server.liveResultsAtLastRequest, 0) << "the rowset was still open";
    ASSERT_EQ(tables.size(), 4u) << "every type is returned";
    EXPECT_EQ(tables[1].TABLE_NAME, "O'Neil");
    EXPECT_EQ(tables[2].TABLE_SCHEMA, "sales");
    EXPECT_EQ(tables[3].TABLE_TYPE, "SYSTEM TABLE");
    EXPECT_EQ(tables[1].TABLE_ID, static_cast<std::int32_t>(expected[2].size()));
    // Four objects give four yields, one before each id request and none before the rowset.
    EXPECT_EQ(yield.count, 4) << "the window engine yields before each id request";
}

// A blank catalog and schema leave their parts empty, giving "..[T]". No answer is set for the id
// query, so the id stays 0.
TEST(QueryTables, BlankCatalogOrSchemaLeavesThatPartToTheServer) {
    FakeServer server;
    server.tables = TablesRowset({{"", "", "T", "TABLE"}});
    auto context = FakeContext(server);
    std::vector<TableRow> tables;
    QueryTables(context.get(), tables);
    ASSERT_EQ(server.sent.size(), 2u);
    EXPECT_EQ(server.sent[1], "select object_id(N'..[T]') as result");
    EXPECT_EQ(tables[0].TABLE_ID, 0) << "no row: the id stays 0";
}

TEST(QueryProcedures, DefinitionIsCutAt4096Characters) {
    FakeServer server;
    // This definition has 22 + 5000 characters, so only its first 4096 are kept.
    const std::string definition = "CREATE PROCEDURE p AS " + std::string(5000, 'x');
    // Every text gets the same one-row answer, whatever it asks.
    server.answerOf = [&](const std::string&) -> std::optional<FakeAnswer> {
        return FakeAnswer{{"PROCEDURE_NAME", "PROCEDURE_DEF"}, {{std::string("p"), definition}}};
    };
    auto context = FakeContext(server);
    std::vector<ProcedureRow> procedures;
    QueryProcedures(context.get(), procedures);
    ASSERT_EQ(procedures.size(), 1u);
    EXPECT_EQ(procedures[0].PROCEDURE_DEF, definition.substr(0, 4096));
}

// The table name "O'Neil  " loses its trailing blanks and has its quote doubled. A blank schema
// drops the schema condition instead of matching an empty schema.
TEST(CatalogQueries, SplicedNamesAreEscapedAndSchemaIsAsked) {
    FakeServer server;
    auto context = FakeContext(server);
    std::vector<ColumnRow> columns;
    QueryColumns(context.get(), "O'Neil  ", "dbo", columns);
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(context.get(), "O'Neil", "it's", constraints);
    std::vector<ConstraintColumnRow> constraintColumns;
    QueryConstraintColumns(context.get(), "PK_O'Neil", "", constraintColumns);
    std::vector<IndexRow> indexes;
    QueryIndexes(context.get(), "O'Neil", "dbo", indexes);
    ASSERT_EQ(server.sent.size(), 4u);
    EXPECT_NE(server.sent[0].find("WHERE TABLE_NAME=N'O''Neil' AND TABLE_SCHEMA=N'dbo' ORDER BY"),
              std::string::npos)
        << server.sent[0];
    EXPECT_TRUE(server.sent[1].ends_with("WHERE TABLE_NAME=N'O''Neil' AND TABLE_SCHEMA=N'it''s'"))
        << server.sent[1];
    EXPECT_TRUE(server.sent[2].ends_with("WHERE CONSTRAINT_NAME=N'PK_O''Neil'"))
        << "a blank schema asks every schema: " << server.sent[2];
    EXPECT_TRUE(server.sent[3].ends_with("and obj.name=N'O''Neil' and SCHEMA_NAME(obj.uid)=N'dbo'"))
        << server.sent[3];
}

// A null context and an unopened one must both clear every output vector and give blank names and
// false. Each vector is seeded with one default row so that the clearing shows.
TEST(CatalogQueries, WithoutConnectionEverythingIsEmpty) {
    FakeServer server;
    ConnectionContext unopened;  // as left by an uninitialised client
    for (const ConnectionContext* context : {static_cast<const ConnectionContext*>(nullptr),
                                             static_cast<const ConnectionContext*>(&unopened)}) {
        std::vector<TableRow> tables{TableRow{}};
        QueryTables(context, tables);
        EXPECT_TRUE(tables.empty());
        std::vector<ProcedureRow> procedures{ProcedureRow{}};
        QueryProcedures(context, procedures);
        EXPECT_TRUE(procedures.empty());
        std::vector<ColumnRow> columns{ColumnRow{}};
        QueryColumns(context, "t", "dbo", columns);
        EXPECT_TRUE(columns.empty());
        std::vector<IndexKeyRow> keys{IndexKeyRow{}};
        QueryIndexKeys(context, 1, 2, keys);
        EXPECT_TRUE(keys.empty());
        EXPECT_FALSE(IsKeyDescending(context, 1, 2, 1));
        std::vector<RelationRow> relations{RelationRow{}};
        QueryRelations(context, 1, relations);
        EXPECT_TRUE(relations.empty());
        EXPECT_EQ(ObjectName(context, 1), "");
        EXPECT_EQ(ColumnName(context, 1, 1), "");
        EXPECT_EQ(IndexName(context, 1, 1), "");
    }
}

// The key numbers ask for 0, 1 and null answers, and the fourth has no answer and so fails; only
// the answer 1 counts as descending.
TEST(IsKeyDescending, TrueOnlyForAResultOfOne) {
    FakeServer server;
    server.answers["SELECT INDEXKEY_PROPERTY(5,2,1,'IsDescending') as result"] = {
        {"result"}, {{std::int64_t{0}}}};
    server.answers["SELECT INDEXKEY_PROPERTY(5,2,2,'IsDescending') as result"] = {
        {"result"}, {{std::int64_t{1}}}};
    server.answers["SELECT INDEXKEY_PROPERTY(5,2,3,'IsDescending') as result"] = {{"result"},
                                                                                  {{FieldValue()}}};
    auto context = FakeContext(server);
    EXPECT_FALSE(IsKeyDescending(context.get(), 5, 2, 1));
    EXPECT_TRUE(IsKeyDescending(context.get(), 5, 2, 2));
    EXPECT_FALSE(IsKeyDescending(context.get(), 5, 2, 3)) << "null";
    EXPECT_FALSE(IsKeyDescending(context.get(), 5, 2, 4)) << "no row";
}

// ---- relations ----

// A sysreferences row: constid, fkeyid, rkeyid, rkeyindid, keycnt, then the column ids.
std::vector<FieldValue> Reference(std::int64_t constid, std::int64_t fkeyid, std::int64_t rkeyid,
                                  std::vector<std::int64_t> fkeys,
                                  std::vector<std::int64_t> rkeys) {
    // rkeyindid is fixed at 1, and keycnt is the number of foreign-key columns given.
    std::vector<FieldValue> row = {constid, fkeyid, rkeyid, std::int64_t{1},
                                   std::int64_t(fkeys.size())};
    // Both key lists are padded with zeros to 16 slots, so a row has 5 + 16 + 16 = 37 values,
    // matching ReferenceColumns.
    fkeys.resize(16);
    rkeys.resize(16);
    for (auto id : fkeys) {
        row.emplace_back(std::in_place_type<std::int64_t>, id);
    }
    for (auto id : rkeys) {
        row.emplace_back(std::in_place_type<std::int64_t>, id);
    }
    return row;
}

// Labels in the same order as Reference builds its values: five fixed columns, then fkey1 to
// fkey16, then rkey1 to rkey16.
std::vector<std::string> ReferenceColumns() {
    std::vector<std::string> names = {"constid", "fkeyid", "rkeyid", "rkeyindid", "keycnt"};
    for (int i = 1; i <= 16; ++i) {
        names.push_back("fkey" + std::to_string(i));
    }
    for (int i = 1; i <= 16; ++i) {
        names.push_back("rkey" + std::to_string(i));
    }
    return names;
}

// Names of a small catalog: objects 100 (Employees) and 200 (FK gone: no name), columns by id.
std::optional<FakeAnswer> Names(const std::string& sql) {
    // Makes a one-row answer under "result". A null pointer gives a null value, which is how a
    // name that does not resolve comes back.
    const auto text = [](const char* value) {
        return FakeAnswer{{"result"}, {{value ? FieldValue(std::string(value)) : FieldValue()}}};
    };
    if (sql == "select object_name(100) as result")
        return text("Employees");
    if (sql == "select object_name(300) as result")
        return text("FK_Employees_Manager");
    // Any other object id resolves to null, such as 200 or a constraint id that no longer exists.
    if (sql.starts_with("select object_name("))
        return text(nullptr);
    if (sql == "select name from sysindexes where id=100 and indid=1")
        return text("PK_Employees");
    if (sql == "select name from syscolumns where id=100 and colid=1")
        return text("EmployeeID");
    if (sql == "select name from syscolumns where id=100 and colid=2")
        return text("ManagerID");
    // Any other column id gives zero rows, so the zero-filled key slots get blank names.
    if (sql.starts_with("select name from syscolumns"))
        return FakeAnswer{{"name"}, {}};
    // Any other text has no answer and fails.
    return std::nullopt;
}

// One request looks up the foreign-key side and one the referenced side. With no rows, no names
// are asked.
TEST(QueryRelations, TableWithoutRelationsCostsTwoRequests) {
    FakeServer server;
    server.answers["select * from sysreferences where fkeyid=7"] = {ReferenceColumns(), {}};
    server.answers["select * from sysreferences where rkeyid=7"] = {ReferenceColumns(), {}};
    auto context = FakeContext(server);
    std::vector<RelationRow> relations{RelationRow{}};
    QueryRelations(context.get(), 7, relations);
    EXPECT_TRUE(relations.empty());
    EXPECT_EQ(server.sent.size(), 2u);
}

TEST(QueryRelations, SelfReferenceGivesTwoRecordsWithEveryNameLookedUp) {
    FakeServer server;
    server.answerOf = Names;
    // Constraint 300 on table 100: its column 2, ManagerID, refers to column 1, EmployeeID, of the
    // same table, with one key column.
    const FakeAnswer selfReference{ReferenceColumns(), {Reference(300, 100, 100, {2}, {1})}};
    server.answers["select * from sysreferences where fkeyid=100"] = selfReference;
    // The same row comes back from both sides, so it gives one record as the holder of the foreign
    // key and one as the referenced table, in that order.
    server.answers["select * from sysreferences where rkeyid=100"] = selfReference;
    CountingYield yield;
    auto context = FakeContext(server, &yield);
    std::vector<RelationRow> relations;
    QueryRelations(context.get(), 100, relations);

    ASSERT_EQ(relations.size(), 2u);
    EXPECT_EQ(relations[0].RELATTYPE, RelationRow::kHoldsForeignKey);
    EXPECT_EQ(relations[1].RELATTYPE, RelationRow::kIsReferenced);
    for (const RelationRow& r : relations) {
        EXPECT_EQ(r.FKEYNAME, "FK_Employees_Manager");
        EXPECT_EQ(r.FTABLENAME, "Employees");
        EXPECT_EQ(r.RTABLENAME, "Employees");
        EXPECT_EQ(r.RKEYNAME, "PK_Employees");
        EXPECT_EQ(r.KEYCNT, 1);
        EXPECT_EQ(r.FNAME[0], "ManagerID");
        EXPECT_EQ(r.RNAME[0], "EmployeeID");
        EXPECT_EQ(r.FNAME[1], "");
        // Slots past keycnt hold 0 and get blank names.
        EXPECT_EQ(r.RKEY[15], 0);
    }
    // Each record costs 36 lookups: the constraint name, both table names, the index name, and all
    // 32 column slots, used or not. Two records plus the two sysreferences requests give 74.
    EXPECT_EQ(server.sent.size(), 2u + 2 * 36) << "every slot is looked up on both sides";
    // Four yields in all for this case of two sysreferences requests and two records.
    EXPECT_EQ(yield.count, 2 + 2);
}

TEST(QueryRelations, ConstraintWhoseIdNoLongerResolvesHasABlankName) {
    FakeServer server;
    server.answerOf = Names;
    server.answers["select * from sysreferences where fkeyid=100"] = {
        ReferenceColumns(), {Reference(999, 100, 100, {2}, {1})}};
    server.answers["select * from sysreferences where rkeyid=100"] = {ReferenceColumns(), {}};
    auto context = FakeContext(server);
    std::vector<RelationRow> relations;
    QueryRelations(context.get(), 100, relations);
    ASSERT_EQ(relations.size(), 1u);
    EXPECT_EQ(relations[0].CONSTID, 999);
    EXPECT_EQ(relations[0].FKEYNAME, "");
    EXPECT_EQ(relations[0].FTABLENAME, "Employees") << "the rest is still looked up";
}

// ---- the loads in a fixed number of requests ----

// An answer of the fake server by the table its text names, so the tests need not spell texts.
std::optional<FakeAnswer> LoadAnswers(const std::string& sql) {
    if (sql.find("FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE") != std::string::npos) {
        // Out of the constraints' order: the load files each column under its constraint.
        return FakeAnswer{{"CONSTRAINT_NAME", "COLUMN_NAME"},
                          {{std::string("UQ_T_Code"), std::string("Code")},
                           {std::string("PK_T"), std::string("Year")},
                           {std::string("PK_T"), std::string("Number")}}};
    }
    if (sql.find("FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS") != std::string::npos) {
        // A table named Checked has only a check constraint. Every other table has a primary key,
        // a check and a unique constraint, in that order.
        if (sql.find("TABLE_NAME=N'Checked'") != std::string::npos) {
            return FakeAnswer{{"CONSTRAINT_NAME", "CONSTRAINT_TYPE"},
                              {{std::string("CK_Checked"), std::string("CHECK")}}};
        }
        return FakeAnswer{{"CONSTRAINT_NAME", "CONSTRAINT_TYPE"},
                          {{std::string("PK_T"), std::string("PRIMARY KEY")},
                           {std::string("CK_T"), std::string("CHECK")},
                           {std::string("UQ_T_Code"), std::string("UNIQUE")}}};
    }
    // Index keys of object 5: index 3 has Code with a null direction, and index 2 has Year,
    // ascending, then Number, descending. Index 4 has no keys.
    if (sql.find("sysindexkeys k, syscolumns cols") != std::string::npos) {
        return FakeAnswer{
            {"ID", "INDID", "NAME", "KEYNO", "DESCENDING"},
            {{std::int64_t{5}, std::int64_t{3}, std::string("Code"), std::int64_t{1}, FieldValue()},
             {std::int64_t{5}, std::int64_t{2}, std::string("Year"), std::int64_t{1},
              std::int64_t{0}},
             {std::int64_t{5}, std::int64_t{2}, std::string("Number"), std::int64_t{2},
              std::int64_t{1}}}};
    }
    if (sql.find("FROM sysindexes idx, sysobjects obj") != std::string::npos) {
        return FakeAnswer{{"name", "id", "indid"},
                          {{std::string("IX_T_Year"), std::int64_t{5}, std::int64_t{2}},
                           {std::string("IX_T_Code"), std::int64_t{5}, std::int64_t{3}},
                           {std::string("IX_T_None"), std::int64_t{5}, std::int64_t{4}}}};
    }
    if (sql.find("FROM sysreferences r") != std::string::npos) {
        // A server that mixes the halves of the union.
        return FakeAnswer{{"RELATTYPE", "constid", "FKEYNAME"},
                          {{std::int64_t{1}, std::int64_t{10}, std::string("FK_Other_T")},
                           {std::int64_t{2}, std::int64_t{11}, std::string("FK_T_A")},
                           {std::int64_t{1}, std::int64_t{12}, std::string("FK_More_T")},
                           {std::int64_t{2}, std::int64_t{13}, std::string("FK_T_B")}}};
    }
    return std::nullopt;
}

TEST(CatalogLoads, ConstraintsGetTheirKeyColumnsAndChecksNone) {
    FakeServer server;
    server.answerOf = LoadAnswers;
    auto context = FakeContext(server);
    std::vector<ConstraintWithColumns> constraints;
    LoadConstraintTree(context.get(), "T", "dbo", constraints);
    ASSERT_EQ(constraints.size(), 3u);
    const auto columns = [&](std::size_t i) {
        std::vector<std::string> names;
        for (const ConstraintColumnRow& column : constraints[i].columns) {
            names.push_back(column.COLUMN_NAME);
        }
        return names;
    };
    // PK_T comes first, and its columns are filed in the order the key-column answer gives them,
    // even though UQ_T_Code's column comes first in that answer.
    EXPECT_EQ(columns(0), (std::vector<std::string>{"Year", "Number"}));
    EXPECT_EQ(constraints[1].constraint.CONSTRAINT_NAME, "CK_T");
    EXPECT_TRUE(columns(1).empty());
    EXPECT_EQ(columns(2), (std::vector<std::string>{"Code"}));
    // The constraints and all their key columns cost one request each, not one per constraint.
    EXPECT_EQ(server.sent.size(), 2u);

    // Only check constraints: nothing to ask for their columns.
    LoadConstraintTree(context.get(), "Checked", "dbo", constraints);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(server.sent.size(), 3u);
}

TEST(CatalogLoads, IndexesGetTheirKeysAndDirectionsAnIndexWithoutKeysNone) {
    FakeServer server;
    server.answerOf = LoadAnswers;
    auto context = FakeContext(server);
    std::vector<IndexWithKeys> indexes;
    LoadIndexTree(context.get(), "T", "dbo", indexes);
    // Keys are matched to indexes by indid: IX_T_Year (2) gets Year and Number, IX_T_Code (3) gets
    // Code, and IX_T_None (4) gets none.
    ASSERT_EQ(indexes.size(), 3u);
    ASSERT_EQ(indexes[0].keys.size(), 2u);
    EXPECT_EQ(indexes[0].keys[0].key.NAME, "Year");
    EXPECT_FALSE(indexes[0].keys[0].descending);
    EXPECT_EQ(indexes[0].keys[1].key.KEYNO, 2);
    EXPECT_TRUE(indexes[0].keys[1].descending);
    ASSERT_EQ(indexes[1].keys.size(), 1u);
    // A null DESCENDING value counts as ascending.
    EXPECT_FALSE(indexes[1].keys[0].descending) << "a direction the server cannot say";
    EXPECT_TRUE(indexes[2].keys.empty());
    EXPECT_EQ(server.sent.size(), 2u);
}

TEST(CatalogLoads, RelationsHeldComeFirstWhateverOrderTheServerGives) {
    FakeServer server;
    server.answerOf = LoadAnswers;
    auto context = FakeContext(server);
    std::vector<RelationRow> relations;
    LoadRelationsWithNames(context.get(), 5, relations);
    std::vector<std::string> names;
    for (const RelationRow& relation : relations) {
        names.push_back(relation.FKEYNAME);
    }
    // FK_T_A and FK_T_B carry RELATTYPE 2 and come first. Within each half the server's order is
    // kept.
    EXPECT_EQ(names, (std::vector<std::string>{"FK_T_A", "FK_T_B", "FK_Other_T", "FK_More_T"}));
    EXPECT_EQ(server.sent.size(), 1u);
}

TEST(CatalogLoads, NamesAreSplicedAsEscapedUnicodeLiterals) {
    FakeServer server;
    server.answerOf = LoadAnswers;
    auto context = FakeContext(server);
    std::vector<ConstraintWithColumns> constraints;
    // The trailing blanks go before the name is spliced, so every request carries N'O''Neil'.
    LoadConstraintTree(context.get(), "O'Neil  ", "it's", constraints);
    std::vector<IndexWithKeys> indexes;
    LoadIndexTree(context.get(), "O'Neil", "dbo", indexes);
    ASSERT_EQ(server.sent.size(), 4u);
    for (const std::string& text : server.sent) {
        EXPECT_NE(text.find("N'O''Neil'"), std::string::npos) << text;
    }
    // The second request of the constraint load carries the schema, with its quote doubled.
    EXPECT_NE(server.sent[1].find("CONSTRAINT_SCHEMA=N'it''s'"), std::string::npos)
        << server.sent[1];
}

// Every load must clear its seeded vector for both a null context and an unopened one.
TEST(CatalogLoads, WithoutConnectionEveryLoadIsEmpty) {
    ConnectionContext unopened;
    for (const ConnectionContext* context : {static_cast<const ConnectionContext*>(nullptr),
                                             static_cast<const ConnectionContext*>(&unopened)}) {
        std::vector<TableRow> tables{TableRow{}};
        LoadTablesAndViews(context, tables);
        EXPECT_TRUE(tables.empty());
        std::vector<ConstraintWithColumns> constraints{ConstraintWithColumns{}};
        LoadConstraintTree(context, "t", "dbo", constraints);
        EXPECT_TRUE(constraints.empty());
        std::vector<IndexWithKeys> indexes{IndexWithKeys{}};
        LoadIndexTree(context, "t", "dbo", indexes);
        EXPECT_TRUE(indexes.empty());
        std::vector<RelationRow> relations{RelationRow{}};
        LoadRelationsWithNames(context, 1, relations);
        EXPECT_TRUE(relations.empty());
    }
}

}  // namespace
}  // namespace quillon::db
