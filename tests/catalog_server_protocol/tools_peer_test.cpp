// Clients we did not write, against catalog-server with the sample database: FreeTDS tsql,
// unixODBC isql with the FreeTDS driver (its `help` is SQLTables), and Node.js tedious 19.
// Each logs in, reads answers, and is refused with a wrong password.

#include <gtest/gtest.h>

#include <algorithm>

#include "peer_support.h"

namespace catalog_server::testing {
namespace {

// A plain substring test, so each check below needs its expected text to appear somewhere in the
// tool's combined output; the banners, prompts and row counts the tools print around it do not
// matter.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(TsqlPeer, QueriesAndRefusal) {
    // The test skips rather than fails when tsql is absent, so the suite still passes on machines
    // without the FreeTDS tools.
    if (!HaveProgram("tsql")) {
        GTEST_SKIP() << "tsql (freetds-bin) is not installed";
    }
    std::string error;
    // Each test starts its own server with the sample database and reads the listening port back
    // from the process, so no fixed port is assumed.
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    // The command ends in "-P " so the password can be appended, and one prefix serves both the
    // good login and the wrong one; TDSVER in the environment pins tsql to protocol 7.4.
    const std::string command = "TDSVER=7.4 tsql -H 127.0.0.1 -p " +
                                std::to_string(server->port()) + " -D Orders -U demo -P ";
    // The script goes to tsql on stdin, and each "go" runs the batch before it. There are three
    // batches: a catalog query for both schemas' Customers, a sysobjects lookup with an N''
    // literal written as UTF-8 bytes, and a query on the unknown table nowhere, then exit.
    const CommandResult ok =
        RunCommand(command + "demo",
                   "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES\n"
                   "WHERE TABLE_NAME = 'Customers' ORDER BY TABLE_SCHEMA\ngo\n"
                   "select name from sysobjects where name = N'Gr\xC3\xB6\xC3\x9F"
                   "en'\ngo\n"
                   "select * from nowhere\ngo\nexit\n");
    // The failing third batch must not change tsql's exit status; only the error message below
    // shows that it failed.
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    // tsql separates columns with tabs and puts one row per line, so "dbo" before "sales" checks
    // that the server kept the ORDER BY.
    EXPECT_TRUE(Contains(ok.output, "dbo\tCustomers\nsales\tCustomers\n")) << ok.output;
    EXPECT_TRUE(Contains(ok.output,
                         "Gr\xC3\xB6\xC3\x9F"
                         "en\n"))
        << ok.output;
    // Only the start of the error header for the unknown table is matched, so the state and line
    // parts of the message are not pinned.
    EXPECT_TRUE(Contains(ok.output, "Msg 208 (severity 16")) << ok.output;

    // The command is the same but the password is wrong; the server must refuse at login, and the
    // query on stdin is never answered.
    const CommandResult refused = RunCommand(command + "wrong", "select 1\ngo\nexit\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(Contains(refused.output, "Login failed for user 'demo'.")) << refused.output;
    // A client that demands encryption from a server that cannot: encryption_peer_test.cpp.
}

TEST(IsqlPeer, TablesQueriesAndRefusal) {
    // An empty path counts as the ODBC driver not being installed, the same as a missing isql.
    const std::filesystem::path driver = FreeTdsDriver();
    if (!HaveProgram("isql") || driver.empty()) {
        GTEST_SKIP() << "isql (unixodbc) or the FreeTDS ODBC driver (tdsodbc) is not installed";
    }
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    TempDir config;  // our own driver and DSN files; the system's are left alone
    // This names a driver FreeTDS that points at the library just found; the DSN in odbc.ini
    // refers to it by that name, so the two must match.
    config.Write("odbcinst.ini", "[FreeTDS]\nDriver=" + driver.string() + "\n");
    // Write returns the path of the file it wrote, which is used for ODBCINI. The DSN carries
    // server, port, TDS version, database and a UTF-8 client charset, so the command line needs
    // only DSN, user and password.
    const std::string odbcIni = config
                                    .Write("odbc.ini",
                                           "[catalog]\nDriver=FreeTDS\nServer=127.0.0.1\n"
                                           "Port=" +
                                               std::to_string(server->port()) +
                                               "\nTDS_Version=7.4\nDatabase=Orders\n"
                                               "ClientCharset=UTF-8\n")
                                    .string();
    // ODBCSYSINI names the directory holding odbcinst.ini, while ODBCINI names the file itself. -b
    // is batch mode, and -d'|' sets the column separator that every expected row below is written
    // with.
    const std::string command = "ODBCSYSINI=" + ShellQuote(config.path().string()) +
                                " ODBCINI=" + ShellQuote(odbcIni) + " isql -b -d'|' catalog demo ";

    const CommandResult tables = RunCommand(command + "demo", "help\n");
    EXPECT_EQ(tables.exitCode, 0) << tables.output;
    // Each row is catalog|schema|name|type| with an empty remarks column after the last bar; the
    // O'Neil table checks names with quotes in them, and the view is reported with type VIEW.
    EXPECT_TRUE(Contains(tables.output, "Orders|dbo|O'Neil|TABLE|")) << tables.output;
    EXPECT_TRUE(Contains(tables.output,
                         "Orders|dbo|Gr\xC3\xB6\xC3\x9F"
                         "en|TABLE|"));
    EXPECT_TRUE(Contains(tables.output, "Orders|sales|Customers|TABLE|"));
    EXPECT_TRUE(Contains(tables.output, "Orders|dbo|OrderSummary|VIEW|"));

    // The two statements are on separate lines and run in turn, so the expected text joins the
    // last row of the first result to the db_name() row.
    const CommandResult query = RunCommand(
        command + "demo",
        "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = "
        "'Customers' ORDER BY TABLE_SCHEMA\nselect db_name()\n");
    EXPECT_EQ(query.exitCode, 0) << query.output;
    EXPECT_TRUE(Contains(query.output, "dbo|Customers\nsales|Customers\nOrders\n")) << query.output;

    // This command omits -d, so the default separator applies; -v makes isql print the driver's
    // diagnostics, which is where the login failure message appears.
    const CommandResult refused =
        RunCommand("ODBCSYSINI=" + ShellQuote(config.path().string()) +
                       " ODBCINI=" + ShellQuote(odbcIni) + " isql -v -b catalog demo wrong",
                   "select 1\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(Contains(refused.output, "Login failed for user 'demo'.")) << refused.output;
}

class TediousPeer : public ::testing::Test {
protected:
    void SetUp() override {
        // Both node and npm are needed: npm for the one-time install below, node to run the
        // script.
        if (!HaveProgram("node") || !HaveProgram("npm")) {
            GTEST_SKIP() << "Node.js and npm are not installed";
        }
        // tedious 19 runs on Node 18 and 20 (20.x needs Node 22); installed once per build tree.
        const std::filesystem::path prefix =
            CatalogServerProcess::BuildDir() / "catalog-server-peers";
        modules_ = prefix / "node_modules";
        // The install runs only while tedious's package.json is missing, so only the first test in
        // a build tree pays for npm.
        if (!std::filesystem::exists(modules_ / "tedious" / "package.json")) {
            std::filesystem::create_directories(prefix);
            // flock on a lock file in the prefix keeps parallel test processes from running npm
            // into the same directory at once; stdin is empty.
            const CommandResult install =
                RunCommand("flock " + ShellQuote((prefix / ".lock").string()) +
                               " npm install --prefix " + ShellQuote(prefix.string()) +
                               " --no-audit --no-fund --loglevel=error tedious@19",
                           "", 300);
            // Success is judged by the package being present, and npm's output is shown when it is
            // not.
            ASSERT_TRUE(std::filesystem::exists(modules_ / "tedious" / "package.json"))
                << install.output;
        }
    }

    // The port form turns the port into text for the script's first argument.
    std::string Run(int port, const std::string& mode) { return Run(std::to_string(port), mode); }
    // `where` is a port on 127.0.0.1, or HOST\INSTANCE.
    std::string Run(const std::string& where, const std::string& mode) {
        const std::filesystem::path script = CatalogServerProcess::SourceDir() / "tests" /
                                             "catalog_server_protocol" / "tedious_peer.js";
        // NODE_PATH lets the script in the source tree load the tedious installed in the build
        // tree. User and password are both demo, and mode picks the scenario. A non-zero exit
        // fails the test, but the output is still returned for the caller's checks.
        const CommandResult result = RunCommand("NODE_PATH=" + ShellQuote(modules_.string()) +
                                                " node " + ShellQuote(script.string()) + " " +
                                                ShellQuote(where) + " demo demo " + mode);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    std::filesystem::path modules_;
};

TEST_F(TediousPeer, QueriesProceduresAndRefusal) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    // The script prints JSON keyed by scenario, and the checks search for key:value fragments, so
    // key order and any other keys do not matter.
    const std::string out = Run(server->port(), "queries");
    // No scenario may report a failure key; the checks after this one then pin each scenario's own
    // result.
    EXPECT_FALSE(Contains(out, "\"failure\"")) << out;
    EXPECT_TRUE(Contains(out, "\"wrongPassword\":\"ELOGIN: Login failed for user 'demo'.\""))
        << out;
    EXPECT_TRUE(Contains(out, "\"batch\":[[\"Orders\"]]")) << out;
    EXPECT_TRUE(Contains(out, "\"execSql\":[[\"dbo\",\"Customers\"],[\"sales\",\"Customers\"]]"))
        << out;
    EXPECT_TRUE(Contains(out,
                         "\"varchar\":[[\"Gr\xC3\xB6\xC3\x9F"
                         "en\"]]"))
        << out;
    EXPECT_TRUE(
        Contains(out, "\"nonAscii\":[[\"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1\"]]"))
        << out;
    EXPECT_TRUE(Contains(out, "[\"Orders\",\"dbo\",\"O'Neil\",\"TABLE\",null]")) << out;
    EXPECT_TRUE(Contains(out, "\"syntaxError\":[102,105]")) << out;
    EXPECT_TRUE(Contains(out, "\"afterError\":[[\"Orders\"]]")) << out;
    EXPECT_TRUE(Contains(out, "\"smallPackets\":\"same\"")) << out;
    EXPECT_TRUE(Contains(out, "\"longParameter\":[[5001]]")) << out;
    EXPECT_TRUE(Contains(out, "\"prepared\":[[[\"dbo\"],[\"sales\"]],[[\"dbo\"]]]")) << out;
}

TEST_F(TediousPeer, CancelsASlowRequest) {
    std::string error;
    // The added latency keeps the request running long enough for the script to cancel it.
    auto server = CatalogServerProcess::Start(SampleServerArgs({"--latency-ms", "600"}), error);
    ASSERT_TRUE(server) << error;
    const std::string out = Run(server->port(), "cancel");
    EXPECT_TRUE(Contains(out, "\"cancelled\":\"ECANCEL\"")) << out;
    // After the cancel, the same script must still get an answer from the server.
    EXPECT_TRUE(Contains(out, "\"afterCancel\":[[\"Orders\"]]")) << out;
}

// tedious encrypts by default (encrypt: true): the whole conversation then goes through TLS. A
// server that requires encryption refuses a client that turned it off.
TEST_F(TediousPeer, EncryptedAndRefusedInClear) {
    // One case holds the server's --encryption value, the script mode, the prelogin text expected
    // in the server's request log, and whether the client reaches the database.
    struct Case {
        const char* server;
        const char* mode;
        const char* prelogin;
        bool connects;
    };
    // Only the required server with a clear client fails to connect; its prelogin is logged as
    // refused.
    const Case cases[] = {
        {"on", "encrypted", "encryption full", true},
        {"required", "encrypted", "encryption full", true},
        {"on", "clear", "encryption none", true},
        {"required", "clear", "encryption refused", false},
    };
    for (const Case& c : cases) {
        const std::string label = std::string("server ") + c.server + ", " + c.mode;
        std::string error;
        auto server =
            CatalogServerProcess::Start(SampleServerArgs({"--encryption", c.server}), error);
        ASSERT_TRUE(server) << error;
        const std::string out = Run(server->port(), c.mode);
        // The server is stopped before its request log is read.
        server->Stop();
        const auto requests = server->Requests();
        // Only the first prelogin record in the log is checked.
        const auto prelogin = std::find_if(requests.begin(), requests.end(),
                                           [](const auto& r) { return r.kind == "prelogin"; });
        ASSERT_NE(prelogin, requests.end()) << label;
        EXPECT_EQ(prelogin->text, c.prelogin) << label;
        // connects decides whether the database row must appear or must be absent from the output.
        EXPECT_EQ(Contains(out, "\"database\":[[\"Orders\"]]"), c.connects) << label << ": " << out;
    }
}

// tedious given an instance name asks the SQL Server Browser for the port, then logs in encrypted.
TEST_F(TediousPeer, ThroughAnInstanceName) {
    std::string error;
    std::string address;
    auto server = StartNamedInstance("PEERS", &address, error);
    ASSERT_TRUE(server) << error;
    // The instance is registered as PEERS but asked for as peers, so the test expects the name to
    // match regardless of case.
    const std::string out = Run(address + "\\peers", "encrypted");
    EXPECT_TRUE(Contains(out, "\"database\":[[\"Orders\"]]")) << out;
}

}  // namespace
}  // namespace catalog_server::testing
