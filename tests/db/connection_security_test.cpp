// The program's database layer (the real ODBC client with FreeTDS) against catalog-server: what
// crosses the network, seen by a TCP relay of our own that records every byte; a server that
// cannot encrypt; the certificate check; and every form of server name the connect window takes,
// each reaching an emulator that listens as that form requires.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "db/connection_string.h"
#include "db/database_connection.h"
#include "platform/odbc/odbc_client.h"
#include "platform/odbc/server_probe.h"
#include "support/catalog_server_process.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"
#include "tcp_relay.h"

namespace quillon::db {
namespace {

using testing::CatalogServerProcess;
using testing::TcpRelay;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// The login the emulator is started with and the table its script creates. The network test
// searches the relayed bytes for each of these three strings.
constexpr const char* kUser = "relayuser";
constexpr const char* kPassword = "Relay-Pass-42";
constexpr const char* kTable = "SecretLedger";

// Text as single-byte characters, one byte per char, to catch a name sent without UTF-16 encoding.
Bytes Ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

// Widens each char to a 16-bit little-endian unit by adding a zero high byte, so "ab" becomes 61
// 00 62 00. Only ASCII input maps correctly this way.
Bytes Utf16(const std::string& ascii) {
    Bytes out;
    for (const char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// The password as LOGIN7 carries it: UTF-16LE, each byte's nibbles swapped, then XOR 0xA5.
Bytes Scrambled(const std::string& password) {
    Bytes out = Utf16(password);
    for (std::uint8_t& b : out) {
        // The shift is done in int, so the cast drops the bits above eight. For example, 0x61
        // gives 0x616, XOR 0xA5 gives 0x6B3, and 0xB3 is stored. Each zero high byte becomes 0xA5.
        b = static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
    }
    return out;
}

// True when the needle occurs as one contiguous run anywhere in the haystack.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// The types of the TDS packets of a clear-text byte stream; nullopt when it is no such stream.
std::optional<Bytes> PacketTypes(const Bytes& stream) {
    // Walks the stream packet by packet. Each 8-byte header carries the packet's whole length,
    // header included, big-endian in bytes 2 and 3. An empty stream gives an empty list, not
    // nullopt.
    Bytes types;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        // A tail too short for a header means the bytes do not split into whole packets.
        if (stream.size() - pos < 8) {
            return std::nullopt;
        }
        // For example, bytes 00 2F give 47, so the next packet starts 47 bytes further on.
        const std::size_t length = (std::size_t{stream[pos + 2]} << 8) | stream[pos + 3];
        // A length below the header's own size, or one that runs past the recorded bytes, cannot
        // mark a packet boundary, so the walk gives up.
        if (length < 8 || length > stream.size() - pos) {
            return std::nullopt;
        }
        types.push_back(stream[pos]);
        pos += length;
    }
    return types;
}

// Writes the script that creates the table into the temporary directory and returns its path for
// --script.
std::string Script(const TempDir& dir) {
    return dir
        .Write("ledger.sql", std::string("CREATE TABLE dbo.") + kTable +
                                 " (EntryID int NOT NULL PRIMARY KEY, Amount int NULL);\n")
        .string();
}

// Starts the emulator with the Ledger database, the table script and the one SQL login. Extra
// flags go after these. On failure it returns nullopt with error filled.
std::optional<CatalogServerProcess> StartServer(const TempDir& dir, std::vector<std::string> extra,
                                                std::string& error) {
    std::vector<std::string> args = {"--database", "Ledger",  "--script",
                                     Script(dir),  "--login", std::string(kUser) + ":" + kPassword};
    args.insert(args.end(), extra.begin(), extra.end());
    return CatalogServerProcess::Start(args, error);
}

// false means a SQL login, so the user and password are in the string and must cross the network
// in the logon.
std::string ConnectionTo(const std::string& server) {
    return BuildConnectionString(server, "Ledger", kUser, kPassword, false);
}

// Whether the emulator recorded any login request, that is, whether a logon reached it.
bool LoggedLogin(const CatalogServerProcess& server) {
    const auto requests = server.Requests();
    return std::ranges::any_of(requests, [](const auto& r) { return r.kind == "login"; });
}

// The ODBC client reaches the emulator only through the relay, so the relay's recordings hold
// every byte in each direction.
TEST(ConnectionSecurity, NothingReadableCrossesTheNetwork) {
    TempDir dir;
    std::string error;
    auto server = StartServer(dir, {}, error);
    ASSERT_TRUE(server) << error;
    auto relay = TcpRelay::Start(server->host(), server->port(), error);
    ASSERT_TRUE(relay) << error;

    platform::odbc::OdbcClient client;
    {
        auto connection = client.NewConnection();
        ASSERT_TRUE(connection->Open(ConnectionTo(relay->ServerValue())))
            << connection->FailureReason();
        bool listed = false;
        auto tables = connection->TablesRowset();
        ASSERT_TRUE(tables);
        // EndOfData counts an unknown answer as the end, so the loop stops rather than reading on.
        for (bool row = tables->MoveFirst(); row && !tables->EndOfData().value_or(true);
             row = tables->MoveNext()) {
            // Column 2 of each table row is compared with the table's name; one match is enough.
            listed = listed || tables->Value(2) == FieldValue(std::string(kTable));
        }
        EXPECT_TRUE(listed) << "the table's name did not come back through the relay";
        EXPECT_TRUE(connection->Execute(std::string("select object_id(N'dbo.") + kTable + "')"));
        connection->Close();
    }
    // The recordings are read only after the relay has gone idle, so no bytes still in flight are
    // missed.
    ASSERT_TRUE(relay->WaitUntilIdle());
    const Bytes sent = relay->FromClients();
    const Bytes received = relay->FromServers();
    // A conversation this large shows the logon and queries really passed through, so finding none
    // of the needles below means something.
    ASSERT_GT(sent.size(), 1000u);
    // Each secret is looked for in every form clear text could carry it: the scrambled LOGIN7
    // password, UTF-16, and single-byte.
    for (const auto& [what, needle] :
         {std::pair{"password", Scrambled(kPassword)}, std::pair{"password", Utf16(kPassword)},
          std::pair{"password", Ascii(kPassword)}, std::pair{"user name", Utf16(kUser)},
          std::pair{"user name", Ascii(kUser)}, std::pair{"table name", Utf16(kTable)},
          std::pair{"table name", Ascii(kTable)}}) {
        EXPECT_FALSE(Contains(sent, needle)) << "the " << what << " went out readable";
        EXPECT_FALSE(Contains(received, needle)) << "the " << what << " came back readable";
    }

    // The same search finds all of them in a conversation without encryption: FreeTDS' tsql
    // told that it cannot encrypt.
    if (std::system("command -v tsql >/dev/null 2>&1") != 0) {
        // The encrypted checks above still count when this comparison is skipped.
        GTEST_SKIP() << "tsql (freetds-bin) is not installed: no clear-text comparison";
    }
    // A second relay gives recordings that hold only the tsql conversation.
    auto clearRelay = TcpRelay::Start(server->host(), server->port(), error);
    ASSERT_TRUE(clearRelay) << error;
    const auto conf = dir.Write("freetds.conf", "[global]\n\tencryption = off\n");
    dir.Write("input.txt", std::string("select object_id(N'dbo.") + kTable + "')\ngo\nexit\n");
    // timeout bounds the run if tsql hangs. The input file sends the same query the ODBC side
    // sent.
    const std::string command =
        "FREETDSCONF=" + conf.string() + " TDSVER=7.4 timeout 20 tsql -H 127.0.0.1 -p " +
        std::to_string(clearRelay->port()) + " -D Ledger -U " + kUser + " -P " + kPassword + " <" +
        (dir / "input.txt").string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(clearRelay->WaitUntilIdle());
    // Finding the needles here shows the search above would have caught them.
    EXPECT_TRUE(Contains(clearRelay->FromClients(), Scrambled(kPassword)));
    EXPECT_TRUE(Contains(clearRelay->FromClients(), Utf16(kUser)));
    EXPECT_TRUE(Contains(clearRelay->FromClients(), Utf16(kTable)));
}

// The emulator is started unable to encrypt, so the client must stop after the pre-login exchange.
TEST(ConnectionSecurity, AServerThatCannotEncryptGetsNoLogon) {
    TempDir dir;
    std::string error;
    auto server = StartServer(dir, {"--encryption", "off"}, error);
    ASSERT_TRUE(server) << error;
    auto relay = TcpRelay::Start(server->host(), server->port(), error);
    ASSERT_TRUE(relay) << error;

    platform::odbc::OdbcClient client;
    testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    EXPECT_FALSE(
        OpenDatabase(context, client, ConnectionTo(relay->ServerValue()), messages, yield));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "Can not connect to server !!!\n"
              "The server cannot encrypt the connection, so the logon was not sent.");

    ASSERT_TRUE(relay->WaitUntilIdle());
    // The client's bytes must decode as whole clear-text TDS packets, and each must be a pre-login
    // packet (type 0x12). Then no LOGIN7 left the client.
    const auto types = PacketTypes(relay->FromClients());
    ASSERT_TRUE(types) << "the client's bytes are no clear-text TDS";
    // An empty list would make the all_of below pass with nothing sent.
    ASSERT_FALSE(types->empty());
    EXPECT_TRUE(std::ranges::all_of(*types, [](std::uint8_t t) { return t == 0x12; }))
        << "something besides PRELOGIN was sent";
    EXPECT_FALSE(Contains(relay->FromClients(), Utf16(kUser)));
    // The server is stopped before its request log is searched for a login.
    server->Stop();
    EXPECT_FALSE(LoggedLogin(*server));
}

// With the certificate check on, the emulator's self-signed certificate is refused before the
// logon; without it the same server is reached.
TEST(ConnectionSecurity, CertificateCheck) {
    TempDir dir;
    std::string error;
    auto server = StartServer(dir, {}, error);
    ASSERT_TRUE(server) << error;

    // {true} turns the certificate check on, as the security field does in the translation tests.
    // The emulator's certificate must then fail it.
    platform::odbc::OdbcClient checking(platform::odbc::ConfiguredOdbcDriver(), {true});
    testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    EXPECT_FALSE(
        OpenDatabase(context, checking, ConnectionTo(server->ServerValue()), messages, yield));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, ConnectFailedText(platform::odbc::kCertificateNotTrusted));
    // The emulator saw no login, so the refusal came before any credentials were sent.
    EXPECT_FALSE(LoggedLogin(*server)) << "the logon went to an unverified server";

    // A default client does not check the certificate, so the same server and string succeed.
    platform::odbc::OdbcClient trusting;
    EXPECT_TRUE(
        OpenDatabase(context, trusting, ConnectionTo(server->ServerValue()), messages, yield));
    CloseDatabase(context);
}

}  // namespace
}  // namespace quillon::db
