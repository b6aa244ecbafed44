// The script reader on texts that stop early or go wrong: each refusal names the file and the
// line, and nothing is read past the end of a batch.

#include <gtest/gtest.h>

#include <string>

#include "script_reader.h"

namespace catalog_server::testing {
namespace {

TEST(ScriptReader, ViewsThatEndEarlyAreSyntaxErrorsAtTheirLine) {
    // Each of these once made the query-shape reader read one token past its batch.
    const char* const cases[] = {
        "CREATE VIEW V AS",
        "CREATE VIEW V ( a ) AS WITH",
        "CREATE VIEW V AS WITH s",
        "CREATE VIEW V AS WITH s ( )",
        "CREATE VIEW V ( a ) AS SELECT",
        "CREATE VIEW dbo . V AS SELECT TOP",
        "CREATE VIEW V AS SELECT * FROM (SELECT a FROM B)",
        "CREATE VIEW V AS WITH XMLNAMESPACES ('urn:x' AS x)",
        "CREATE VIEW V AS SELECT a FROM (VALUES (1)) ",
        "CREATE VIEW V AS SELECT TOP x a FROM B",
    };
    for (const char* view : cases) {
        ScriptReader reader("D");
        const std::string script = std::string("CREATE TABLE B (a int)\nGO\n") + view + "\n";
        EXPECT_FALSE(reader.ReadText("views.sql", script)) << view;
        ASSERT_TRUE(reader.error()) << view;
        EXPECT_EQ(reader.error()->file, "views.sql") << view;
        EXPECT_EQ(reader.error()->line, 3) << view;
        EXPECT_NE(reader.error()->reason.find("Incorrect syntax near"), std::string::npos)
            << view << ": " << reader.error()->reason;
    }
}

TEST(ScriptReader, ViewsThatAreWholeStillRead) {
    // The same shapes, finished, are views SQL Server accepts.
    const char* const cases[] = {
        "CREATE VIEW V AS SELECT a FROM B",
        "CREATE VIEW V ( x ) AS WITH s AS (SELECT a FROM B) SELECT a FROM s",
        "CREATE VIEW V AS WITH s ( c ) AS (SELECT a FROM B) SELECT c FROM s",
        "CREATE VIEW dbo . V AS SELECT TOP 5 a FROM B",
        "CREATE VIEW V AS SELECT TOP (5) a FROM B",
        "CREATE VIEW V AS SELECT * FROM (SELECT a FROM B) AS d",
        "CREATE VIEW V AS SELECT * FROM (VALUES (1)) AS v (a)",
        "CREATE VIEW V AS WITH XMLNAMESPACES ('urn:x' AS x) SELECT a FROM B",
    };
    for (const char* view : cases) {
        ScriptReader reader("D");
        const std::string script = std::string("CREATE TABLE B (a int)\nGO\n") + view + "\n";
        EXPECT_TRUE(reader.ReadText("views.sql", script))
            << view << ": " << (reader.error() ? reader.error()->reason : "");
    }
}

}  // namespace
}  // namespace catalog_server::testing
