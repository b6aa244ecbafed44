// catalog-server against clients that hold it, leave it or ask too much of it, through real
// loopback sockets: silent clients, too many clients, closed sockets, runaway statements, SQLite's
// own functions, and scripts that cannot be read.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "peer_support.h"
#include "raw_client.h"
#include "tds/login.h"

namespace catalog_server::testing {
namespace {

// A statement that would run for hours: a cross join of five catalog views.
constexpr const char* kRunaway =
    "select count(*) from syscolumns a, syscolumns b, syscolumns c, syscolumns d, syscolumns e";

// A failed start is recorded as a non-fatal expectation carrying the launcher's error. The
// caller's ASSERT on the empty optional then ends the test.
std::optional<CatalogServerProcess> StartSample(std::vector<std::string> extra) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(std::move(extra)), error);
    EXPECT_TRUE(server) << error;
    return server;
}

::testing::AssertionResult LogIn(RawClient& client, const CatalogServerProcess& server) {
    // Both connecting and logging in must succeed; the failure message does not say which step
    // failed.
    if (!client.Connect(server.port()) || !client.Login()) {
        return ::testing::AssertionFailure() << "cannot log in";
    }
    return ::testing::AssertionSuccess();
}

// Waits (bounded) until `done` holds; false when it never did.
template <class Done>
bool Eventually(Done done) {
    // Checks every 10 ms up to 500 times, about five seconds in all, before giving up.
    for (int i = 0; i < 500; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sockets on this local port in CLOSE-WAIT (state 08 of /proc/net/tcp).
int CloseWaitSockets(int port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // The first line of /proc/net/tcp is a header and is skipped.
    std::getline(tcp, line);
    int count = 0;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The local field is address:port in hex, so port 1433 appears as ...:0599 and is parsed
        // back with base 16 before the comparison.
        const auto colon = local.find(':');
        if (colon != std::string::npos && std::stoi(local.substr(colon + 1), nullptr, 16) == port &&
            state == "08") {
            ++count;
        }
    }
    return count;
}

std::optional<Token> FirstError(const std::vector<Token>& tokens) {
    for (const Token& t : tokens) {
        if (t.type == 0xAA) {
            return t;
        }
    }
    return std::nullopt;
}

// Reads messages until the acknowledgement of an attention (DONE with status 0x20) comes.
bool AttentionAcknowledged(RawClient& client) {
    // Up to four messages are read, because what the cancelled batch had already sent may come
    // before the DONE that carries the attention bit.
    for (int i = 0; i < 4; ++i) {
        const auto message = client.ReadMessage();
        if (!message) {
            return false;
        }
        std::string error;
        for (const Token& t : DecodeTokens(*message, &error)) {
            if (t.type == 0xFD && (t.status & 0x20) != 0) {
                return true;
            }
        }
    }
    return false;
}

// A client that agreed to encrypt (it said "off", so its login at least must be encrypted) and
// then goes on in clear text, or with bytes that are no TLS, is dropped without a login.
TEST(Robustness, AClientThatAgreedToEncryptCannotGoOnInClearText) {
    // Both encrypting modes are tried, each on its own server.
    for (const char* mode : {"on", "required"}) {
        auto server = StartSample({"--encryption", mode});
        ASSERT_TRUE(server);
        const struct {
            const char* what;
            Bytes next;
        } cases[] = {
            {"a clear-text login", Packets(0x10, Login7Payload(LoginFields{}))},
            {"a handshake that is no TLS", Packets(0x12, Bytes(64, 0x42))},
        };
        // Each case uses a fresh connection. The PRELOGIN exchange itself succeeds, and only the
        // bytes after it must make the server close the socket.
        for (const auto& c : cases) {
            RawClient client;
            ASSERT_TRUE(client.Connect(server->port()));
            ASSERT_TRUE(client.Send(Packets(0x12, PreLoginPayload(tds::encryption::kOff))));
            ASSERT_TRUE(client.ReadMessage()) << mode << ": no PRELOGIN answer";
            ASSERT_TRUE(client.Send(c.next));
            EXPECT_TRUE(client.ClosedByServer()) << mode << ", " << c.what;
        }
        // The server is stopped before its request log is read, then every entry is checked so
        // that none records a login.
        server->Stop();
        for (const auto& request : server->Requests()) {
            EXPECT_NE(request.kind, "login") << mode << ": a login was accepted";
        }
    }
}

// Twenty connections that never send a byte must all be closed by the 200 ms login timeout. A
// client arriving afterwards must still log in and query, which shows the silent ones no longer
// hold places.
TEST(Robustness, ClientsThatNeverLogInAreDroppedAfterTheLoginTimeout) {
    auto server = StartSample({"--login-timeout-ms", "200"});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(silent.back()->Connect(server->port()));
    }
    for (auto& client : silent) {
        EXPECT_TRUE(client->ClosedByServer());
    }
    RawClient late;
    ASSERT_TRUE(LogIn(late, *server));
    EXPECT_EQ(TokenNames(late.Query("select db_name()")), "COLMETADATA ROW DONE");
}

// With a limit of 3, a fourth connection is closed at once and logged, and the three held ones
// keep answering. After one is dropped, the new login is retried inside Eventually, since freeing
// the place lags the client's close.
TEST(Robustness, ConnectionsBeyondTheLimitAreClosedAndTheirPlacesComeBack) {
    auto server = StartSample({"--max-connections", "3"});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(LogIn(*held.back(), *server));
    }
    RawClient extra;
    ASSERT_TRUE(extra.Connect(server->port()));
    EXPECT_TRUE(extra.ClosedByServer());
    for (auto& client : held) {
        EXPECT_EQ(TokenNames(client->Query("select db_name()")), "COLMETADATA ROW DONE");
    }
    EXPECT_NE(ReadFile(server->LogPath()).find("refused a connection: 3 are open"),
              std::string::npos);

    held.pop_back();  // one place comes free once the server has seen the close
    EXPECT_TRUE(Eventually([&] {
        RawClient again;
        return static_cast<bool>(LogIn(again, *server));
    }));
}

// Runs twice, closing once before a login and once after. A socket left in CLOSE-WAIT would mean
// the server never closed its own end after the client's FIN.
TEST(Robustness, SocketTheClientClosedDoesNotLingerInCloseWait) {
    auto server = StartSample({});
    ASSERT_TRUE(server);
    for (const bool loggedIn : {false, true}) {
        RawClient client;
        ASSERT_TRUE(client.Connect(server->port()));
        if (loggedIn) {
            ASSERT_TRUE(client.Login());
        }
        client.Close();
        EXPECT_TRUE(Eventually([&] { return CloseWaitSockets(server->port()) == 0; }))
            << (loggedIn ? "after a login" : "before a login");
    }
}

TEST(Robustness, RunawayStatementStopsOnAttentionAndTheConnectionGoesOn) {
    auto server = StartSample({"--request-time-limit-ms", "0"});
    ASSERT_TRUE(server);
    RawClient client;
    ASSERT_TRUE(LogIn(client, *server));
    ASSERT_TRUE(client.Send(Packets(0x01, BatchPayload(kRunaway))));
    // The 100 ms pause lets the batch start running before the attention arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it start
    // A header-only packet of type 06 with the end-of-message bit and length 8. After its
    // acknowledgement, the same connection must answer a new query.
    ASSERT_TRUE(client.Send(Hex("06 01 00 08 00 00 01 00")));
    EXPECT_TRUE(AttentionAcknowledged(client));
    EXPECT_EQ(TokenNames(client.Query("select db_name()")), "COLMETADATA ROW DONE");
}

TEST(Robustness, RunawayStatementStopsWhenItsClientLeaves) {
    auto server = StartSample({"--request-time-limit-ms", "0"});
    ASSERT_TRUE(server);
    {
        RawClient client;
        ASSERT_TRUE(LogIn(client, *server));
        ASSERT_TRUE(client.Send(Packets(0x01, BatchPayload(kRunaway))));
    }
    EXPECT_TRUE(Eventually([&] {
        return ReadFile(server->LogPath()).find("client left during a request") !=
               std::string::npos;
    })) << ReadFile(server->LogPath());
}

TEST(Robustness, RunawayStatementDoesNotHoldOffStopSignals) {
    // For each stop signal, a fresh server busy with a runaway statement must still exit with
    // status 0.
    for (const int signal : {SIGTERM, SIGINT}) {
        auto server = StartSample({"--request-time-limit-ms", "0"});
        ASSERT_TRUE(server);
        RawClient client;
        ASSERT_TRUE(LogIn(client, *server));
        ASSERT_TRUE(client.Send(Packets(0x01, BatchPayload(kRunaway))));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Stop() kills the process when it has not ended by itself within ten seconds.
        EXPECT_EQ(server->Stop(nullptr, signal), 0) << signal;
    }
}

// A 200 ms limit turns the runaway statement into a severity 16 error naming the limit, and the
// connection stays usable afterwards.
TEST(Robustness, RequestTimeLimitEndsARunawayStatementWithAnError) {
    auto server = StartSample({"--request-time-limit-ms", "200"});
    ASSERT_TRUE(server);
    RawClient client;
    ASSERT_TRUE(LogIn(client, *server));
    const auto error = FirstError(client.Query(kRunaway));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->severity, 16);
    EXPECT_NE(error->message.find("time limit of 200 ms"), std::string::npos) << error->message;
    EXPECT_EQ(TokenNames(client.Query("select db_name()")), "COLMETADATA ROW DONE");
}

TEST(Robustness, ResultTooLargeToHoldEndsWithAnError) {
    auto server = StartSample({});
    ASSERT_TRUE(server);
    RawClient client;
    ASSERT_TRUE(LogIn(client, *server));
    // A three-way cross join of syscolumns yields a result the server refuses to hold. Its error
    // names 256 MB, and the connection answers the next query normally.
    const auto error =
        FirstError(client.Query("select * from syscolumns a, syscolumns b, syscolumns c"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("256 MB"), std::string::npos) << error->message;
    EXPECT_EQ(TokenNames(client.Query("select db_name()")), "COLMETADATA ROW DONE");
}

TEST(Robustness, OnlyTsqlReachesTheEngine) {
    auto server = StartSample({});
    ASSERT_TRUE(server);
    RawClient client;
    ASSERT_TRUE(LogIn(client, *server));
    // SQLite's own scalar and table-valued functions must fail as unknown T-SQL names (195 and
    // 208). Division or modulo by zero, including a zero that comes from a subquery, must raise
    // 8134.
    const struct {
        const char* sql;
        int error;  // 0: answers a row
        const char* message;
    } cases[] = {
        {"select randomblob(1000000000)", 195,
         "'randomblob' is not a recognized built-in function name."},
        {"select printf('%d', 1)", 195, "'printf' is not a recognized built-in function name."},
        {"select sqlite_version()", 195,
         "'sqlite_version' is not a recognized built-in function name."},
        {"select zeroblob(1000000000)", 195,
         "'zeroblob' is not a recognized built-in function name."},
        {"select * from pragma_table_info('sysobjects')", 208,
         "Invalid object name 'pragma_table_info'."},
        {"select * from json_each('[1]')", 208, "Invalid object name 'json_each'."},
        {"select 1/0", 8134, "Divide by zero error encountered."},
        {"select 7 % (2 - 2)", 8134, "Divide by zero error encountered."},
        {"select id / (select count(*) from sysobjects where 1 = 0) from sysobjects", 8134,
         "Divide by zero error encountered."},
        {"select 10 / 4, 10.0 / 4, -7 % 3", 0, ""},
        {"select count(*) from sysobjects", 0, ""},
    };
    for (const auto& c : cases) {
        const auto tokens = client.Query(c.sql);
        const auto error = FirstError(tokens);
        if (c.error == 0) {
            // gtest evaluates the streamed message only when the expectation fails, that is when
            // error holds a value, so error->message is never read from an empty optional.
            EXPECT_FALSE(error) << c.sql << ": " << error->message;
            continue;
        }
        ASSERT_TRUE(error) << c.sql << ": " << TokenNames(tokens);
        EXPECT_EQ(error->number, c.error) << c.sql;
        EXPECT_EQ(error->message, c.message) << c.sql;
    }
    // T-SQL integer arithmetic: 10 / 4 gives 2, and -7 % 3 gives -1 because the sign follows the
    // dividend. Column 1, 10.0 / 4, is not checked.
    const auto tokens = client.Query("select 10 / 4, 10.0 / 4, -7 % 3");
    ASSERT_EQ(TokenNames(tokens), "COLMETADATA ROW DONE");
    EXPECT_EQ(tokens[1].values[0], "2");
    EXPECT_EQ(tokens[1].values[2], "-1");
}

TEST(Robustness, ScriptFolderWithoutScriptsIsRefusedAndAnEmptyScriptWarns) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.sql");
    const std::string folder = (dir / "folder.sql").string();
    std::string error;
    EXPECT_FALSE(CatalogServerProcess::Start({"--database", "A", "--script", folder}, error));
    EXPECT_NE(error.find(folder + ":0: the folder holds no .sql file"), std::string::npos) << error;

    for (const char* content : {"", "\n  \r\n-- nothing but a comment\n"}) {
        const std::string empty = dir.Write("empty.sql", content).string();
        auto server = CatalogServerProcess::Start({"--database", "A", "--script", empty}, error);
        ASSERT_TRUE(server) << error;
        EXPECT_NE(server->Stderr().find(empty + ":1: warning: the script is empty"),
                  std::string::npos)
            << server->Stderr();
    }
}

}  // namespace
}  // namespace catalog_server::testing
