// The catalog-server program as a process: its command line, start and stop, the request log,
// latency with attention, several clients at once, and clients that misbehave.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "peer_support.h"
#include "raw_client.h"

namespace catalog_server::testing {
namespace {

// Counts newline characters, so text whose last line has no trailing newline counts one line
// fewer; "usage\n" gives 1.
std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Runs the server binary to completion with each argument shell-quoted, so values with spaces or
// quotes reach it unchanged. It stores the exit code through exitCode and returns the output
// RunCommand captured.
std::string RunServer(const std::vector<std::string>& args, int* exitCode) {
    std::string command = ShellQuote(CatalogServerProcess::ProgramPath().string());
    for (const std::string& arg : args) {
        command += " " + ShellQuote(arg);
    }
    const CommandResult result = RunCommand(command, "", 30);
    *exitCode = result.exitCode;
    return result.output;
}

TEST(ServerProcess, ListensOnceCountsRequestsAndStopsOnSignals) {
    // Each signal gets its own freshly started server, so the request counters checked below start
    // from zero in both rounds.
    for (const int signal : {SIGTERM, SIGINT}) {
        std::string error;
        auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
        ASSERT_TRUE(server) << error;
        {
            RawClient client;
            ASSERT_TRUE(client.Connect(server->port()));
            ASSERT_TRUE(client.Login());
            // One prelogin, one login and one batch are the only requests sent in each round. The
            // idle client below sends nothing, so the stderr summary must read 1, 1, 1 and then
            // zeros.
            EXPECT_FALSE(client.Query("select db_name()").empty());
            RawClient idle;  // still connected when the signal comes
            ASSERT_TRUE(idle.Connect(server->port()));
            std::string stderrText;
            // Stop with the given signal must give exit code 0 for both SIGTERM and SIGINT. The
            // idle connection must then be closed by the server, not left open.
            EXPECT_EQ(server->Stop(&stderrText, signal), 0);
            EXPECT_TRUE(idle.ClosedByServer());
            // Stdout must hold exactly the one listening line with the real port, and nothing
            // printed per request.
            EXPECT_EQ(server->Stdout(),
                      "listening on 127.0.0.1:" + std::to_string(server->port()) + "\n");
            EXPECT_NE(
                stderrText.find(
                    "requests: prelogin 1, login 1, batch 1, rpc 0, attention 0, transaction 0"),
                std::string::npos)
                << stderrText;
        }
    }
}

TEST(ServerProcess, BadCommandLinesExitWithOneLine) {
    TempDir dir;
    const std::string broken = dir.Write("broken.sql", "CREATE TABLE t (a int\nGO\n").string();
    // Each case pairs a bad argument list with the text its single error line must contain: a bad
    // port value, an unknown option, a missing script, and a script whose CREATE TABLE lacks its
    // closing parenthesis.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--port", "x", "--database", "A"}, "--port"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--database", "A", "--script", "/nonexistent/orders.sql"}, "/nonexistent/orders.sql"},
        {{"--database", "A", "--script", broken}, "broken.sql:"},
    };
    for (const auto& c : cases) {
        int exitCode = 0;
        const std::string output = RunServer(c.args, &exitCode);
        // Every rejected command line must exit with 2 and print exactly one newline-terminated
        // line.
        EXPECT_EQ(exitCode, 2) << output;
        EXPECT_EQ(Lines(output), 1u) << output;
        EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
    }
}

TEST(ServerProcess, LogsOneLinePerRequest) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server->port()));
    ASSERT_TRUE(client.Login());
    client.Query("select name\nfrom sysobjects where name = 'Orders'");
    client.Close();
    // The log is read only after Stop, once the server no longer writes to it.
    server->Stop();
    std::ifstream in(server->LogPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // At least three lines are needed, one each for prelogin, login and batch; any later lines are
    // not checked.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("prelogin\t"));
    EXPECT_TRUE(lines[1].starts_with("login\tdemo@Orders\t0\t"));
    // Fields are tab-separated, and the newline inside the SQL text is written as backslash-n, so
    // each request stays on one log line.
    EXPECT_TRUE(
        lines[2].starts_with("batch\tselect name\\nfrom sysobjects where name = 'Orders'\t1\t"))
        << lines[2];
}

TEST(ServerProcess, LatencyDelaysAnswersAndAttentionCancelsThem) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs({"--latency-ms", "300"}), error);
    ASSERT_TRUE(server) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server->port()));
    ASSERT_TRUE(client.Login());

    // With --latency-ms 300, a plain query must take at least 300 ms from send to the full answer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TokenNames(client.Query("select db_name()")), "COLMETADATA ROW DONE");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    // Cancelled while the answer waits: the answer is cut to a DONE, then the acknowledgement
    // follows as a message of its own.
    ASSERT_TRUE(client.Send(Packets(0x01, BatchPayload("select db_name()"))));
    ASSERT_TRUE(client.Send(Hex("06 01 00 08 00 00 01 00")));
    const auto cut = client.ReadMessage();
    ASSERT_TRUE(cut);
    const auto cutTokens = DecodeTokens(*cut, &error);
    ASSERT_EQ(TokenNames(cutTokens), "DONE");
    // The cut answer's DONE has status 0x0000, while the acknowledging DONE must carry 0x0020. The
    // normal query afterwards shows the connection still works after the cancel.
    EXPECT_EQ(cutTokens[0].status, 0x0000);
    const auto ack = client.ReadMessage();
    ASSERT_TRUE(ack);
    const auto tokens = DecodeTokens(*ack, &error);
    ASSERT_EQ(TokenNames(tokens), "DONE");
    EXPECT_EQ(tokens[0].status, 0x0020);
    EXPECT_EQ(TokenNames(client.Query("select db_name()")), "COLMETADATA ROW DONE");
}

TEST(ServerProcess, ServesSeveralClientsAtOnce) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    // Atomic because all eight threads increment it at once. A thread that fails to connect or log
    // in just returns, so the total then falls short of 200.
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&] {
            RawClient client;
            if (!client.Connect(server->port()) || !client.Login()) {
                return;
            }
            for (int q = 0; q < 25; ++q) {
                const auto tokens = client.Query("select db_name()");
                // A query counts only if it yields three tokens and the ROW's first value is the
                // database name Orders.
                if (tokens.size() == 3 && tokens[1].values[0] == "Orders") {
                    ++answered;
                }
            }
        });
    }
    // The threads are joined before server leaves scope, since each thread reads server through
    // the by-reference capture.
    for (std::thread& t : clients) {
        t.join();
    }
    EXPECT_EQ(answered.load(), 8 * 25);
}

// Each misbehaving client is dropped; a client logged in meanwhile keeps working.
TEST(ServerProcess, DropsMisbehavingClientsWithoutDisturbingOthers) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error);
    ASSERT_TRUE(server) << error;
    // The good client logs in before any bad client connects and is queried after each one, so a
    // server that stalled or crashed on bad input fails here.
    RawClient good;
    ASSERT_TRUE(good.Connect(server->port()));
    ASSERT_TRUE(good.Login());

    // A 22-byte header block plus 6000 bytes of UTF-16 fits in one 8184-byte chunk, so this is a
    // single 6030-byte packet.
    Bytes oversized = Packets(0x01, BatchPayload(std::string(3000, 'x')), 8192);
    const struct {
        const char* name;
        bool login;
        Bytes bytes;
        bool expectClose;
    } cases[] = {
        {"text instead of TDS", false, Bytes{'G', 'E', 'T', ' ', '/', '\r', '\n', '\r', '\n'},
         true},
        {"TLS handshake", false, Hex("16 03 01 00 a5 01 00 00 a1 03 03 00 00 00 00"), true},
        {"header claims more than 32767 bytes", false, Hex("12 01 ff ff 00 00 01 00"), true},
        {"packet above the negotiated size", true, oversized, true},
        {"unknown packet type after login", true, Hex("2a 01 00 09 00 00 01 00 00"), true},
        {"half a packet, then gone", true, Hex("01 01 00 40 00 00 01 00 16 00"), false},
    };
    for (const auto& c : cases) {
        RawClient bad;
        ASSERT_TRUE(bad.Connect(server->port())) << c.name;
        // Cases marked login first complete the handshake, so their bytes reach the server in the
        // logged-in state.
        if (c.login) {
            ASSERT_TRUE(bad.Login()) << c.name;
        }
        bad.Send(c.bytes);
        // The half-packet case only checks that the server survives the client vanishing
        // mid-packet, not that the server closes first.
        if (c.expectClose) {
            EXPECT_TRUE(bad.ClosedByServer()) << c.name;
        }
        bad.Close();
        const auto tokens = good.Query("select db_name()");
        ASSERT_EQ(TokenNames(tokens), "COLMETADATA ROW DONE") << c.name;
        EXPECT_EQ(tokens[1].values[0], "Orders");
    }
    // After all cases the process must still be running and must accept a brand-new login.
    EXPECT_TRUE(server->Running());
    RawClient late;
    ASSERT_TRUE(late.Connect(server->port()));
    EXPECT_TRUE(late.Login());
}

}  // namespace
}  // namespace catalog_server::testing
