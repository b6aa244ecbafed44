// The command line: repeatable databases and scripts, defaults, and one-line errors.

#include <gtest/gtest.h>

#include "tds/options.h"

namespace catalog_server {
namespace {

// Every option appears at once. Each --database opens a new entry, and the --script and
// --generate-tables after it attach to that entry. So a.sql and b.sql belong to Orders with 0
// generated tables, and the 100 generated tables belong to Big with no files.
TEST(Options, ParsesAFullCommandLine) {
    const auto parsed = ParseOptions(
        {"--host", "0.0.0.0",  "--port=0",    "--database", "Orders", "--script",
         "a.sql",  "--script", "b.sql",       "--database", "Big",    "--generate-tables",
         "100",    "--login",  "sa:pa:ss",    "--login",    "demo:",  "--latency-ms",
         "25",     "--log",    "requests.log"});
    // On failure the variant holds the one-line error, which is streamed as the assertion message.
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& o = std::get<ServerOptions>(parsed);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 0);
    ASSERT_EQ(o.databases.size(), 2u);
    EXPECT_EQ(o.databases[0].database, "Orders");
    EXPECT_EQ(o.databases[0].files, (std::vector<std::string>{"a.sql", "b.sql"}));
    EXPECT_EQ(o.databases[0].generatedTables, 0);
    EXPECT_EQ(o.databases[1].database, "Big");
    EXPECT_TRUE(o.databases[1].files.empty());
    EXPECT_EQ(o.databases[1].generatedTables, 100);
    ASSERT_EQ(o.logins.size(), 2u);
    // A login splits at its first colon only: "sa:pa:ss" keeps "pa:ss" as the password, and
    // "demo:" gives user demo an empty password.
    EXPECT_EQ(o.logins[0].user, "sa");
    EXPECT_EQ(o.logins[0].password, "pa:ss");
    EXPECT_EQ(o.logins[1].password, "");
    EXPECT_EQ(o.latencyMs, 25);
    EXPECT_EQ(o.logFile, "requests.log");
}

// Only a database is given, so host, port, login, encryption, instance and browser port all take
// their defaults, including the single demo:demo login.
TEST(Options, Defaults) {
    const auto parsed = ParseOptions({"--database", "Orders"});
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(parsed));
    const auto& o = std::get<ServerOptions>(parsed);
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 1433);
    ASSERT_EQ(o.logins.size(), 1u);
    EXPECT_EQ(o.logins[0].user, "demo");
    EXPECT_EQ(o.logins[0].password, "demo");
    EXPECT_EQ(o.encryption, tds::EncryptionMode::On);
    EXPECT_EQ(o.instance, "");
    EXPECT_EQ(o.browserPort, 1434);
}

// Each row pairs a command line with the exact error string ParseOptions must return instead of
// options. Among the rules checked are a --script or --generate-tables before any --database, the
// port range 0 to 65535, database names compared without case ("A" then "a"), and an instance name
// that is refused both for length over 16 and for a backslash.
TEST(Options, ErrorsNameTheProblem) {
    const struct {
        std::vector<std::string_view> args;
        const char* message;
    } cases[] = {
        {{}, "no database given: use --database NAME --script FILE.sql"},
        {{"--script", "a.sql"}, "--script a.sql comes before any --database"},
        {{"--database", "A", "--port", "70000"},
         "option --port needs a port number from 0 to 65535, not '70000'"},
        {{"--database", "A", "--port", "12x"},
         "option --port needs a port number from 0 to 65535, not '12x'"},
        {{"--database", "A", "--port"}, "option --port needs a value"},
        {{"--database", "A", "--login", "nopassword"},
         "option --login needs USER:PASSWORD, not 'nopassword'"},
        {{"--database", "A", "--latency-ms", "-1"},
         "option --latency-ms needs a number of milliseconds, not '-1'"},
        {{"--generate-tables", "5"}, "--generate-tables comes before any --database"},
        {{"--database", "A", "--verbose"}, "unknown option '--verbose'"},
        {{"--database", "A", "--database", "a"}, "database a is named twice"},
        {{"--database", "A", "--encryption", "yes"},
         "option --encryption needs off, on or required, not 'yes'"},
        {{"--database", "A", "--certificate", "c.pem"}, "--certificate and --key go together"},
        {{"--database", "A", "--instance", "A\\B"},
         "option --instance needs a name of at most 16 characters, not 'A\\B'"},
        {{"--database", "A", "--instance", "SEVENTEEN_LETTERS"},
         "option --instance needs a name of at most 16 characters, not 'SEVENTEEN_LETTERS'"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseOptions(c.args);
        // Printing the expected message shows which command line parsed when it should have been
        // refused.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.message;
        EXPECT_EQ(std::get<std::string>(parsed), c.message);
    }
}

}  // namespace
}  // namespace catalog_server
