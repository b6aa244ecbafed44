// Every form of server name the connect window takes, through the real ODBC client (FreeTDS),
// each reaching an emulator that listens as the form requires: the default port 1433, a given
// port, a named instance found through the emulator's SQL Server Browser answer on UDP 1434, this
// computer's names, IPv6. The emulators listen on a loopback address of this test's own
// (127.77.x.y), so that ports 1433 and 1434 are free there. Forms of transports this system lacks
// are refused before any connection.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "support/catalog_server_process.h"
#include "support/temp_dir.h"

namespace quillon::db {
namespace {

using testing::CatalogServerProcess;
using testing::TempDir;

std::size_t Count(const CatalogServerProcess& server, const std::string& kind) {
    const auto requests = server.Requests();
    return static_cast<std::size_t>(
        std::ranges::count_if(requests, [&](const auto& r) { return r.kind == kind; }));
}

// Waits (up to five seconds) until the server has logged more than `before` logins; the server
// writes the line once its answer is out, so the client may be done before it.
bool LoginArrived(const CatalogServerProcess& server, std::size_t before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (Count(server, "login") > before) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

class ServerForms : public ::testing::Test {
protected:
    // An emulator with the one-table database; nullopt (and a note) when it cannot listen there.
    std::optional<CatalogServerProcess> Start(const std::vector<std::string>& listen) {
        std::vector<std::string> args = {"--database", "Forms", "--script", script_.string()};
        args.insert(args.end(), listen.begin(), listen.end());
        std::string error;
        auto server = CatalogServerProcess::Start(args, error);
        if (!server) {
            lastError_ = error;
        }
        return server;
    }

    // True when the open succeeded and the login reached this server.
    ::testing::AssertionResult Reaches(const std::string& written,
                                       const CatalogServerProcess& server) {
        const std::size_t before = Count(server, "login");
        auto connection = client_.NewConnection();
        if (!connection->Open(BuildConnectionString(written, "Forms", "demo", "demo", false))) {
            return ::testing::AssertionFailure()
                   << written << " did not connect: " << connection->FailureReason();
        }
        connection->Close();
        if (!LoginArrived(server, before)) {
            return ::testing::AssertionFailure() << written << " reached another server";
        }
        return ::testing::AssertionSuccess();
    }

    TempDir dir_;
    std::filesystem::path script_ =
        dir_.Write("forms.sql", "CREATE TABLE dbo.T (A int NOT NULL PRIMARY KEY);\n");
    platform::odbc::OdbcClient client_;
    std::string lastError_;
};

TEST_F(ServerForms, EachFormReachesItsServer) {
    // An address of our own where 1433 and 1434 are free.
    std::string a;
    std::optional<CatalogServerProcess> atDefaultPort;
    for (int k = 1; k <= 20 && !atDefaultPort; ++k) {
        a = "127.77." + std::to_string(::getpid() % 250 + 1) + "." + std::to_string(k);
        atDefaultPort = Start({"--host", a, "--port", "1433"});
    }
    ASSERT_TRUE(atDefaultPort) << lastError_;
    auto named = Start({"--host", a, "--port", "0", "--instance", "FORMS"});
    ASSERT_TRUE(named) << lastError_;
    auto local = Start({"--host", "127.0.0.1", "--port", "0"});
    ASSERT_TRUE(local) << lastError_;

    struct Case {
        const char* written;  // {A}: our address; {P}: the server's port
        const CatalogServerProcess* server;
    };
    std::vector<Case> cases = {
        {"{A}", &*atDefaultPort},      {"tcp:{A}", &*atDefaultPort},
        {"{A},{P}", &*named},          {"tcp:{A},{P}", &*named},
        {" {A} , {P} ", &*named},      {"{A}\\FORMS", &*named},
        {"{A}\\forms", &*named},       {"tcp:{A}\\FORMS", &*named},
        {"{A}\\ANYNAME,{P}", &*named},  // a port makes the instance a mere label
        {"localhost,{P}", &*local},    {".,{P}", &*local},
        {"(local),{P}", &*local},      {"tcp:(local),{P}", &*local},
    };

    // This computer's names at 1433 and with an instance need 127.0.0.1's ports 1433 and 1434;
    // on a machine where something else holds them those cases are left out, and said so.
    std::vector<std::string> notTried;
    auto localDefault = Start({"--host", "127.0.0.1", "--port", "1433"});
    if (localDefault) {
        cases.insert(cases.end(), {{".", &*localDefault},
                                   {"(local)", &*localDefault},
                                   {"localhost", &*localDefault},
                                   {"tcp:.", &*localDefault}});
    } else {
        notTried.push_back(". (local) localhost: " + lastError_);
    }
    auto localNamed = Start({"--host", "127.0.0.1", "--port", "0", "--instance", "LOCALFORMS"});
    if (localNamed) {
        cases.insert(cases.end(), {{".\\LOCALFORMS", &*localNamed},
                                   {"(local)\\LOCALFORMS", &*localNamed},
                                   {"localhost\\LOCALFORMS", &*localNamed}});
    } else {
        notTried.push_back(".\\INSTANCE: " + lastError_);
    }
    auto ipv6 = Start({"--host", "::1", "--port", "0"});
    if (ipv6) {
        cases.insert(cases.end(), {{"::1,{P}", &*ipv6}, {"[::1],{P}", &*ipv6}});
    } else {
        notTried.push_back("::1: " + lastError_);
    }

    for (const Case& c : cases) {
        const std::string written =
            Replace(Replace(c.written, "{A}", a), "{P}", std::to_string(c.server->port()));
        EXPECT_TRUE(Reaches(written, *c.server));
    }
    for (const std::string& note : notTried) {
        std::cout << "[ not tried ] " << note << "\n";
    }
}

// Forms of transports this system lacks: refused with their line, and nothing is sent.
TEST_F(ServerForms, RefusedFormsSendNothing) {
    auto server = Start({"--host", "127.0.0.1", "--port", "0"});
    ASSERT_TRUE(server) << lastError_;
    const struct {
        std::string written;
        const char* reasonStart;
    } cases[] = {
        {"np:\\\\127.0.0.1\\pipe\\sql\\query", "Named pipes (np:)"},
        {"lpc:.", "Shared memory (lpc:)"},
        {"(localdb)\\MSSQLLocalDB", "LocalDB runs only on Windows"},
        {"admin:" + server->ServerValue(), "The dedicated administrator connection"},
        {"127.0.0.1,port", "The port after the comma"},
    };
    for (const auto& c : cases) {
        auto connection = client_.NewConnection();
        EXPECT_FALSE(
            connection->Open(BuildConnectionString(c.written, "Forms", "demo", "demo", false)))
            << c.written;
        EXPECT_TRUE(connection->FailureReason().starts_with(c.reasonStart))
            << c.written << ": " << connection->FailureReason();
    }
    server->Stop();
    EXPECT_EQ(Count(*server, "prelogin"), 0u) << "a refused form reached the server";
}

}  // namespace
}  // namespace quillon::db
