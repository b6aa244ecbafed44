// Encrypted logons from clients we did not write (FreeTDS tsql and isql, tedious) against
// catalog-server with each --encryption setting. The server's request log, read once the server
// has stopped, says how much of each conversation went through TLS and whether a login arrived.

#include <gtest/gtest.h>

#include <algorithm>

#include "peer_support.h"

namespace catalog_server::testing {
namespace {

// True when part occurs anywhere in text; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the server logged once it stopped: the PRELOGIN answer and whether a login came.
struct Logged {
    std::string prelogin;  // "encryption none|login|full|refused"
    // True once any request of kind "login" is in the log.
    bool login = false;
};

// Stops the server first because the request log is only complete once the server ends. If the log
// holds several prelogin entries, the last one wins; logins are only counted as present or not.
Logged StopAndRead(CatalogServerProcess& server) {
    server.Stop();
    Logged logged;
    for (const quillon::testing::LoggedRequest& request : server.Requests()) {
        if (request.kind == "prelogin") {
            logged.prelogin = request.text;
        } else if (request.kind == "login") {
            logged.login = true;
        }
    }
    return logged;
}

// FreeTDS' "encryption" setting: request (its default) says OFF and gets its login packet
// encrypted; require says ON; off says the client cannot encrypt.
TEST(EncryptionPeers, TsqlAgainstEachServerSetting) {
    if (!HaveProgram("tsql")) {
        GTEST_SKIP() << "tsql (freetds-bin) is not installed";
    }
    // One row per pairing: the server's --encryption value, the encryption value written into
    // freetds.conf, whether the query must succeed, and the PRELOGIN answer the server must log.
    struct Case {
        const char* server;
        const char* client;
        bool connects;
        const char* prelogin;
    };
    // Each server setting is paired with clients that accept or refuse its terms. For example,
    // server required with client off ends in "encryption refused" and no login. Server off with
    // client require logs "encryption none" and still fails with no login sent.
    const Case cases[] = {
        {"on", "request", true, "encryption login"},
        {"on", "require", true, "encryption full"},
        {"on", "off", true, "encryption none"},
        {"required", "request", true, "encryption full"},
        {"required", "off", false, "encryption refused"},
        {"off", "request", true, "encryption none"},
        {"off", "require", false, "encryption none"},
    };
    // A fresh server for each case, so each stopped server's log holds only that case's
    // conversation.
    for (const Case& c : cases) {
        const std::string label = std::string("server ") + c.server + ", client " + c.client;
        std::string error;
        auto server =
            CatalogServerProcess::Start(SampleServerArgs({"--encryption", c.server}), error);
        ASSERT_TRUE(server) << label << ": " << error;
        TempDir config;
        // The client setting goes in the [global] section, so it applies to the bare -H/-p
        // connection below, which names no server section.
        const auto conf = config.Write("freetds.conf",
                                       std::string("[global]\n\tencryption = ") + c.client + "\n");
        // The second argument is fed to tsql as its script: one query, go to run it, then exit.
        // The 20 bounds the run.
        const CommandResult result = RunCommand(
            "FREETDSCONF=" + ShellQuote(conf.string()) + " TDSVER=7.4 tsql -H 127.0.0.1 -p " +
                std::to_string(server->port()) + " -D Orders -U demo -P demo",
            "select db_name()\ngo\nexit\n", 20);
        // Exit code 124 marks a run that hit that bound. It is checked for every case, including
        // those expected to fail.
        EXPECT_NE(result.exitCode, 124) << label << ": timed out";
        // Read after the client finishes, so the server has seen the whole conversation before it
        // stops.
        const Logged logged = StopAndRead(*server);
        EXPECT_EQ(logged.prelogin, c.prelogin) << label;
        if (c.connects) {
            EXPECT_EQ(result.exitCode, 0) << label << ": " << result.output;
            // db_name() answering Orders shows the -D database was applied at login.
            EXPECT_TRUE(Contains(result.output, "Orders")) << label << ": " << result.output;
            EXPECT_TRUE(logged.login) << label;
        } else {
            EXPECT_NE(result.exitCode, 0) << label << ": " << result.output;
            EXPECT_FALSE(logged.login) << label << ": the login was sent";
        }
    }
}

// isql through the FreeTDS ODBC driver with Encryption=require, the key the program sends.
TEST(EncryptionPeers, IsqlRequiresEncryption) {
    const std::filesystem::path driver = FreeTdsDriver();
    if (!HaveProgram("isql") || driver.empty()) {
        GTEST_SKIP() << "isql (unixodbc) or the FreeTDS ODBC driver (tdsodbc) is not installed";
    }
    // The client always requires encryption here; only the server's side changes.
    for (const bool serverEncrypts : {true, false}) {
        const std::string label = serverEncrypts ? "server on" : "server off";
        std::string error;
        auto server = CatalogServerProcess::Start(
            SampleServerArgs({"--encryption", serverEncrypts ? "on" : "off"}), error);
        ASSERT_TRUE(server) << error;
        TempDir config;
        // odbcinst.ini registers the driver path under the name FreeTDS, which the Driver= line in
        // odbc.ini then refers to.
        config.Write("odbcinst.ini", "[FreeTDS]\nDriver=" + driver.string() + "\n");
        const std::string odbcIni =
            config
                .Write("odbc.ini", "[catalog]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" +
                                       std::to_string(server->port()) +
                                       "\nTDS_Version=7.4\nDatabase=Orders\nEncryption=require\n")
                .string();
        // ODBCSYSINI points unixODBC at the folder holding odbcinst.ini, and ODBCINI points it at
        // the DSN file. isql gets the DSN name catalog, with user and password demo.
        const CommandResult result =
            RunCommand("ODBCSYSINI=" + ShellQuote(config.path().string()) +
                           " ODBCINI=" + ShellQuote(odbcIni) + " isql -b -d'|' catalog demo demo",
                       "select db_name()\n", 20);
        const Logged logged = StopAndRead(*server);
        if (serverEncrypts) {
            EXPECT_EQ(result.exitCode, 0) << result.output;
            EXPECT_TRUE(Contains(result.output, "Orders")) << result.output;
            EXPECT_EQ(logged.prelogin, "encryption full");
            EXPECT_TRUE(logged.login);
        } else {
            EXPECT_NE(result.exitCode, 0) << result.output;
            EXPECT_EQ(logged.prelogin, "encryption none");
            // The server cannot encrypt and the client requires it, so the conversation must end
            // at PRELOGIN before any credentials are sent.
            EXPECT_FALSE(logged.login) << label << ": the login was sent in clear text";
        }
    }
}

// A named instance found through the SQL Server Browser answer: tsql by a freetds.conf section
// that names the instance, isql by Server=HOST\INSTANCE; both encrypted.
TEST(EncryptionPeers, TsqlAndIsqlThroughAnInstanceName) {
    const std::filesystem::path driver = FreeTdsDriver();
    if (!HaveProgram("tsql") || !HaveProgram("isql") || driver.empty()) {
        GTEST_SKIP() << "tsql, isql or the FreeTDS ODBC driver is not installed";
    }
    std::string error;
    std::string address;
    // Also fills address with the host the clients use to find the PEERS instance.
    auto server = StartNamedInstance("PEERS", &address, error);
    ASSERT_TRUE(server) << error;
    TempDir config;
    // tsql reaches this section by name through -S named. The section gives a host and an instance
    // but no port, so the port comes from the instance lookup.
    const auto conf = config.Write("freetds.conf", "[named]\n\thost = " + address +
                                                       "\n\tinstance = PEERS\n"
                                                       "\tencryption = require\n");
    const CommandResult tsql = RunCommand("FREETDSCONF=" + ShellQuote(conf.string()) +
                                              " TDSVER=7.4 tsql -S named -D Orders -U demo -P demo",
                                          "select db_name()\ngo\nexit\n", 20);
    EXPECT_EQ(tsql.exitCode, 0) << tsql.output;
    EXPECT_TRUE(Contains(tsql.output, "Orders")) << tsql.output;

    config.Write("odbcinst.ini", "[FreeTDS]\nDriver=" + driver.string() + "\n");
    const std::string odbcIni =
        config
            .Write("odbc.ini", "[catalog]\nDriver=FreeTDS\nServer=" + address +
                                   "\\peers\nTDS_Version=7.4\n"
                                   "Database=Orders\nEncryption=require\n")
            .string();
    const CommandResult isql =
        RunCommand("ODBCSYSINI=" + ShellQuote(config.path().string()) +
                       " ODBCINI=" + ShellQuote(odbcIni) + " isql -b -d'|' catalog demo demo",
                   "select db_name()\n", 20);
    EXPECT_EQ(isql.exitCode, 0) << isql.output;
    EXPECT_TRUE(Contains(isql.output, "Orders")) << isql.output;

    // Stopped before counting so the log is complete. Each client makes one encrypted PRELOGIN, so
    // two "encryption full" entries are expected.
    server->Stop();
    std::size_t full = 0;
    for (const auto& request : server->Requests()) {
        full += request.kind == "prelogin" && request.text == "encryption full" ? 1 : 0;
    }
    EXPECT_EQ(full, 2u) << "both logged in encrypted";
}

// A certificate and key of the operator's own, in PEM files; a key of another certificate is
// refused at start.
TEST(EncryptionPeers, CertificateFromFiles) {
    if (!HaveProgram("tsql") || !HaveProgram("openssl")) {
        GTEST_SKIP() << "tsql (freetds-bin) or openssl is not installed";
    }
    TempDir dir;
    const std::string folder = ShellQuote(dir.path().string());
    // Creates a self-signed RSA certificate with its own key, plus an unrelated EC key, other.pem,
    // that later serves as the wrong key.
    const CommandResult made =
        RunCommand("cd " + folder +
                   " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                   " -keyout key.pem -out cert.pem && openssl genpkey -algorithm EC"
                   " -pkeyopt ec_paramgen_curve:P-256 -out other.pem");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string cert = (dir.path() / "cert.pem").string();

    std::string error;
    auto server = CatalogServerProcess::Start(
        SampleServerArgs({"--certificate", cert, "--key", (dir.path() / "key.pem").string()}),
        error);
    ASSERT_TRUE(server) << error;
    // With encryption required, the query succeeds only if the TLS handshake using the supplied
    // certificate completes.
    const auto conf = dir.Write("freetds.conf", "[global]\n\tencryption = require\n");
    const CommandResult result = RunCommand(
        "FREETDSCONF=" + ShellQuote(conf.string()) + " TDSVER=7.4 tsql -H 127.0.0.1 -p " +
            std::to_string(server->port()) + " -D Orders -U demo -P demo",
        "select db_name()\ngo\nexit\n", 20);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(Contains(result.output, "Orders")) << result.output;
    EXPECT_EQ(StopAndRead(*server).prelogin, "encryption full");

    // Same certificate, but a key that is not its own. Start must fail, and error, reused from the
    // first start, must carry the mismatch text.
    auto mismatched = CatalogServerProcess::Start(
        SampleServerArgs({"--certificate", cert, "--key", (dir.path() / "other.pem").string()}),
        error);
    EXPECT_FALSE(mismatched);
    EXPECT_TRUE(Contains(error, "does not belong to")) << error;
}

}  // namespace
}  // namespace catalog_server::testing
