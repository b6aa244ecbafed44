// Packets and tokens at byte level: the encodings below were captured from exchanges that
// FreeTDS and tedious accepted, so the writers must reproduce them exactly.

#include <gtest/gtest.h>

#include <functional>

#include "tds/browser.h"
#include "tds/login.h"
#include "tds/packet.h"
#include "tds/tokens.h"
#include "tds/wire.h"
#include "tds_test_client.h"

namespace catalog_server::tds {
namespace {

using testing::Hex;
using testing::ToHex;

// One golden case: a label printed on failure, a call that writes tokens through the writer it is
// given, and the spaced hex the written bytes must equal.
struct GoldenCase {
    const char* name;
    std::function<void(TokenWriter&)> write;
    const char* hex;
};

// Each writer call must reproduce its captured bytes exactly; the cases share nothing but the two
// fixtures built just above them.
TEST(TokenBytes, MatchCapturedEncodings) {
    // Two nullable columns; the second row is all NULL, so the expected bytes hold a filled row
    // and a NULL row under the same metadata.
    const ResultSet twoColumns{
        {{"name", ColumnType::NVarChar, 50, true}, {"qty", ColumnType::Int, 0, true}},
        {{std::string("ab"), std::int64_t{3}}, {Value{}, Value{}}}};
    // Fields of the error that the login-failed case writes; the server name and an empty
    // procedure name are passed to Message separately.
    SqlError loginFailed;
    loginFailed.number = 18456;
    loginFailed.state = 1;
    loginFailed.severity = 14;
    loginFailed.message = "Login failed for user 'x'.";
    const std::vector<GoldenCase> cases = {
        {"database change",
         [](TokenWriter& t) { t.EnvChange(EnvChangeType::Database, "demo", "master"); },
         "e3 17 00 01 04 64 00 65 00 6d 00 6f 00 06 6d 00 61 00 73 00 74 00 65 00 72 00"},
        {"packet size",
         [](TokenWriter& t) { t.EnvChange(EnvChangeType::PacketSize, "4096", "4096"); },
         "e3 13 00 04 04 34 00 30 00 39 00 36 00 04 34 00 30 00 39 00 36 00"},
        {"collation",
         [](TokenWriter& t) { t.EnvChangeBytes(EnvChangeType::SqlCollation, kCollation, {}); },
         "e3 08 00 07 05 09 04 d0 00 34 00"},
        {"login ack",
         [](TokenWriter& t) {
             t.LoginAck("CapSrv", 0x74000004, ServerVersion{16, 0, 1000});
         },
         "ad 16 00 01 74 00 00 04 06 43 00 61 00 70 00 53 00 72 00 76 00 10 00 03 e8"},
        {"login failed", [&](TokenWriter& t) { t.Message(loginFailed, "capsrv", ""); },
         "aa 4e 00 18 48 00 00 01 0e 1a 00 4c 00 6f 00 67 00 69 00 6e 00 20 00 66 00 61 00 69 00 "
         "6c 00 65 00 64 00 20 00 66 00 6f 00 72 00 20 00 75 00 73 00 65 00 72 00 20 00 27 00 78 "
         "00 27 00 2e 00 06 63 00 61 00 70 00 73 00 72 00 76 00 00 01 00 00 00"},
        {"final done", [](TokenWriter& t) { t.Done(TokenType::Done, 0, 0, 0); },
         "fd 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"attention ack",
         [](TokenWriter& t) { t.Done(TokenType::Done, done_status::kAttention, 0, 0); },
         "fd 20 00 00 00 00 00 00 00 00 00 00 00"},
        {"result set", [&](TokenWriter& t) { t.ResultSet(twoColumns); },
         "81 02 00 00 00 00 00 01 00 e7 64 00 09 04 d0 00 34 04 6e 00 61 00 6d 00 65 00 "
         "00 00 00 00 01 00 26 04 03 71 00 74 00 79 00 "
         "d1 04 00 61 00 62 00 04 03 00 00 00 d1 ff ff 00"},
        {"prepared handle", [](TokenWriter& t) { t.ReturnValue(0, "@handle", IntReturnValue(1)); },
         "ac 00 00 07 40 00 68 00 61 00 6e 00 64 00 6c 00 65 00 01 00 00 00 00 00 00 26 04 04 01 "
         "00 00 00"},
        {"return status", [](TokenWriter& t) { t.ReturnStatus(0); }, "79 00 00 00 00"},
    };
    // Every case writes into its own fresh buffer, so no case sees bytes of another; comparing hex
    // strings makes a mismatch print readably, and Hex accepts the spaced, variously grouped form
    // used in the table.
    for (const GoldenCase& c : cases) {
        Bytes out;
        TokenWriter writer(out);
        c.write(writer);
        EXPECT_EQ(ToHex(out), ToHex(Hex(c.hex))) << c.name;
    }
}

// The two expected replies are identical except for a single byte near the end, which is where the
// encryption answer passed in must land.
TEST(TokenBytes, PreLoginReplyCarriesTheEncryptionAnswer) {
    EXPECT_EQ(ToHex(BuildPreLoginReply(ServerVersion{16, 0, 1000}, encryption::kNotSupported)),
              ToHex(Hex("00 001a 0006 01 0020 0001 02 0021 0001 03 0022 0000 04 0022 0001 ff "
                        "10 00 03 e8 00 00 02 00 00")));
    EXPECT_EQ(ToHex(BuildPreLoginReply(ServerVersion{16, 0, 1000}, encryption::kRequired)),
              ToHex(Hex("00 001a 0006 01 0020 0001 02 0021 0001 03 0022 0000 04 0022 0001 ff "
                        "10 00 03 e8 00 00 03 00 00")));
}

// The SQL Server Browser answers the question for its own instance (any letter case) and the
// questions for every instance; it stays silent for another instance and anything unknown.
TEST(Browser, AnswersForItsInstanceOnly) {
    const BrowserInstance instance{"HOST1", "SQLEXPRESS", "15.0.4322.0", 50123};
    const std::string text =
        "ServerName;HOST1;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.4322.0;tcp;50123;;";
    // Reply header: a type byte, the text length in the next byte and a zero after it; building it
    // this way holds only while the text stays under 256 bytes.
    const std::string header = {'\x05', static_cast<char>(text.size()), '\0'};
    const std::string whole = header + text;
    const Bytes expected(whole.begin(), whole.end());
    // Builds a request from one type byte, the instance name and a trailing NUL unless nul is
    // false, so cases can send both terminated and bare names.
    const auto request = [](char type, const std::string& name, bool nul = true) {
        const std::string text = std::string(1, type) + name + (nul ? std::string(1, '\0') : "");
        return Bytes(text.begin(), text.end());
    };
    // Each case gives the request and whether any reply is expected; every reply that does come
    // must equal the one expected answer.
    const struct {
        const char* what;
        Bytes request;
        bool answers;
    } cases[] = {
        {"its own name", request(0x04, "SQLEXPRESS"), true},
        {"its name in other case, without the NUL", request(0x04, "sqlexpress", false), true},
        {"another instance", request(0x04, "OTHER"), false},
        {"a prefix of its name", request(0x04, "SQL"), false},
        {"every instance, unicast", request(0x03, "", false), true},
        {"every instance, broadcast", request(0x02, "", false), true},
        {"the dedicated admin port", request(0x0F, "SQLEXPRESS"), false},
        {"nothing", Bytes{}, false},
    };
    for (const auto& c : cases) {
        const auto answer = BrowserAnswer(c.request, instance);
        EXPECT_EQ(answer.has_value(), c.answers) << c.what;
        // Contents are compared only when a reply was both expected and given; a wrong presence is
        // already reported by the check above.
        if (answer && c.answers) {
            EXPECT_EQ(ToHex(*answer), ToHex(expected)) << c.what;
        }
    }
}

// Column types: NOT NULL integers go out fixed-width, nullable ones (or any column that holds a
// NULL) as INTN/BITN; max nvarchar as PLP; a value longer than its column (in UTF-16 units, so
// a character outside the BMP counts twice) widens the column instead of being cut.
TEST(TokenBytes, ColumnTypesAndValues) {
    // Row one puts each integer type at a telling value and a 6-unit text into the 3-wide column
    // short; row two puts a text into the Int column i and a 4-unit text, one non-BMP character
    // counting as 2, into short.
    const ResultSet result{
        {{"ti", ColumnType::TinyInt, 0, false},
         {"si", ColumnType::SmallInt, 0, false},
         {"i", ColumnType::Int, 0, false},
         {"bi", ColumnType::BigInt, 0, false},
         {"b", ColumnType::Bit, 0, false},
         {"nb", ColumnType::Bit, 0, true},
         {"in", ColumnType::Int, 0, false},  // declared NOT NULL, yet holds a NULL
         {"short", ColumnType::NVarChar, 3, false},
         {"max", ColumnType::NVarChar, -1, true}},
        {{std::int64_t{255}, std::int64_t{-2}, std::int64_t{-70000}, std::int64_t{1} << 40,
          std::int64_t{1}, Value{}, Value{}, std::string("abcdef"),
          std::string("x\xF0\x9F\x98\x80")},
         {std::int64_t{0}, std::int64_t{0}, std::string("12"), std::int64_t{0}, std::int64_t{0},
          std::int64_t{0}, std::int64_t{7}, std::string("ab\xF0\x9F\x98\x80"), Value{}}}};
    Bytes out;
    // Written through a temporary writer; the bytes are then parsed back by the test client's
    // decoder instead of being compared byte for byte.
    TokenWriter(out).ResultSet(result);
    std::string error;
    const auto tokens = testing::DecodeTokens(out, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(testing::TokenNames(tokens), "COLMETADATA ROW ROW");
    // Per column, in declared order: the expected type byte and flags, where flags 1 marks the
    // column nullable; in is declared NOT NULL yet gets 1 because its first row holds a NULL.
    const std::vector<std::pair<std::uint8_t, std::uint16_t>> expectedTypes = {
        {0x30, 0}, {0x34, 0}, {0x38, 0}, {0x7F, 0}, {0x32, 0},
        {0x68, 1}, {0x26, 1}, {0xE7, 0}, {0xE7, 1}};
    ASSERT_EQ(tokens[0].columns.size(), expectedTypes.size());
    for (std::size_t i = 0; i < expectedTypes.size(); ++i) {
        EXPECT_EQ(tokens[0].columns[i].type, expectedTypes[i].first) << i;
        EXPECT_EQ(tokens[0].columns[i].flags, expectedTypes[i].second) << i;
    }
    // short widens from 3 to its longest value, abcdef with 6 UTF-16 units or 12 bytes, while the
    // max column carries the length 0xFFFF.
    EXPECT_EQ(tokens[0].columns[7].maxLength, 12u);
    EXPECT_EQ(tokens[0].columns[8].maxLength, 0xFFFFu);
    using V = std::optional<std::string>;
    // Values read back as text: 1 << 40 comes out as 1099511627776, and both NULLs, including the
    // one in the NOT NULL column, as nullopt.
    EXPECT_EQ(tokens[1].values,
              (std::vector<V>{"255", "-2", "-70000", "1099511627776", "1", std::nullopt,
                              std::nullopt, "abcdef", "x\xF0\x9F\x98\x80"}));
    // The text 12 held by the Int column i reads back as 12, and the NULL in the max column as
    // nullopt.
    EXPECT_EQ(tokens[2].values, (std::vector<V>{"0", "0", "12", "0", "0", "0", "7",
                                                "ab\xF0\x9F\x98\x80", std::nullopt}));
}

// An empty string in a max column must come back as an empty value and not as NULL, so the writer
// has to keep the two cases apart.
TEST(TokenBytes, EmptyMaxValueIsAnEmptyPlpNotNull) {
    const ResultSet result{{{"max", ColumnType::NVarChar, -1, true}}, {{std::string()}}};
    Bytes out;
    TokenWriter(out).ResultSet(result);
    std::string error;
    const auto tokens = testing::DecodeTokens(out, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(tokens[1].values, std::vector<std::optional<std::string>>{std::string()});
}

// 4001 single-unit characters pass the 4000-unit limit, so the column declared 10 wide is written
// as max and the whole value survives.
TEST(TokenBytes, ValueBeyond4000UnitsMakesTheColumnMax) {
    const std::string longText(4001, 'x');
    const ResultSet result{{{"n", ColumnType::NVarChar, 10, false}}, {{longText}}};
    Bytes out;
    TokenWriter(out).ResultSet(result);
    std::string error;
    const auto tokens = testing::DecodeTokens(out, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(tokens[0].columns[0].maxLength, 0xFFFFu);
    EXPECT_EQ(tokens[1].values[0], longText);
}

// Text goes from UTF-8 to UTF-16 through ByteWriter and back through Utf16LeToUtf8; invalid UTF-8
// turns into U+FFFD, one for each bad byte in the stray, truncated and overlong cases.
TEST(Utf16, RoundTripsAndReplacesBrokenInput) {
    const struct {
        std::string utf8;
        std::string back;  // after UTF-16 and back
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        Bytes wire;
        ByteWriter(wire).Utf16(c.utf8);
        EXPECT_EQ(Utf16LeToUtf8(wire), c.back) << c.utf8;
    }
    EXPECT_EQ(Utf16LeToUtf8(Hex("3d d8")), "\xEF\xBF\xBD");      // lone high surrogate
    EXPECT_EQ(Utf16LeToUtf8(Hex("41 00 42")), "A\xEF\xBF\xBD");  // odd byte count
    // CP1252 decoding turns each byte into one character, so the three bytes yield three UTF-8
    // sequences of different lengths.
    EXPECT_EQ(Cp1252ToUtf8(Hex("80 e9 81")), "\xE2\x82\xAC\xC3\xA9\xC2\x81");
}

// Messages arrive in any cut: split packets, several packets per message, several messages per
// read. Violations make the assembler refuse the stream.
TEST(MessageAssembler, ReassemblesAndRejects) {
    // A 10000-byte payload split into packets of at most 4096 bytes gives one message spread over
    // several packets.
    const Bytes payload(10000, 0x5A);
    const Bytes stream = testing::Packets(0x01, payload, 4096);
    // Cuts of 1, 7 and 8 bytes split inside and at the edge of the 8-byte header, 4095 and 4096
    // fall at packet boundaries, and 20000 exceeds the whole stream, so it arrives in one piece.
    for (const std::size_t cut : {1u, 7u, 8u, 4095u, 4096u, 5000u, 20000u}) {
        MessageAssembler assembler(4096, 1 << 20);
        for (std::size_t at = 0; at < stream.size(); at += cut) {
            // std::min trims the last piece so the subspan never runs past the end; every piece
            // must be accepted.
            ASSERT_TRUE(
                assembler.Feed(ByteView(stream).subspan(at, std::min(cut, stream.size() - at))));
        }
        const auto message = assembler.Next();
        ASSERT_TRUE(message) << cut;
        EXPECT_EQ(message->payload, payload);
        // Once the only message has been taken, no bytes of a half-read packet or message may
        // remain.
        EXPECT_FALSE(assembler.Partial());
    }

    struct Bad {
        const char* name;
        Bytes stream;
        std::size_t maxPacket;
        std::size_t maxMessage;
    };
    // With 4096-byte packets the second header starts at offset 4096, and its first byte is the
    // packet type.
    Bytes typeChange = testing::Packets(0x01, Bytes(5000, 1), 4096);
    typeChange[4096] = 0x03;  // second packet claims to be an RPC
    // Each stream breaks one rule under its packet and message limits, e.g. 600 bytes in 4096-byte
    // packets exceeds the 512 allowed per packet, and 9000 bytes exceeds the 8192 message limit.
    const std::vector<Bad> bad = {
        {"packet above the negotiated size", testing::Packets(0x01, Bytes(600, 1), 4096), 512,
         1 << 20},
        {"length below the header", Hex("01 01 00 07 00 00 01 00"), 4096, 1 << 20},
        {"not TDS at all", Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T'}, 32767, 1 << 20},
        {"type changes inside a message", typeChange, 4096, 1 << 20},
        {"message above the limit", testing::Packets(0x01, Bytes(9000, 1), 4096), 4096, 8192},
    };
    for (const Bad& b : bad) {
        MessageAssembler assembler(b.maxPacket, b.maxMessage);
        // A refused feed must also leave an error text behind.
        EXPECT_FALSE(assembler.Feed(b.stream)) << b.name;
        EXPECT_FALSE(assembler.Error().empty()) << b.name;
    }

    MessageAssembler assembler(4096, 1 << 20);
    // A two-byte message whose status adds the ignore bit, followed in the same buffer by a
    // header-only attention packet, so one Feed yields two messages.
    Bytes two = testing::Packets(0x01, Bytes{1, 2}, 4096, 0x02);  // EOM|IGNORE
    const Bytes attention = Hex("06 01 00 08 00 00 01 00");
    two.insert(two.end(), attention.begin(), attention.end());
    ASSERT_TRUE(assembler.Feed(two));
    // Next is dereferenced directly because the first message must already be complete; its ignore
    // flag comes from that status bit.
    EXPECT_TRUE(assembler.Next()->ignore);
    const auto second = assembler.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type, PacketType::Attention);
    // The attention packet carries only its header, so its payload is empty.
    EXPECT_TRUE(second->payload.empty());
}

TEST(AppendPackets, CutsAtEveryPacketSize) {
    for (const std::size_t packetSize : {512u, 4096u, 32767u}) {
        // Each packet spends 8 bytes on its header, so chunk is the payload room per packet.
        const std::size_t chunk = packetSize - 8;
        // Zero, one below a chunk, exactly one chunk, one above and three full chunks cover every
        // split edge.
        for (const std::size_t length : {std::size_t{0}, chunk - 1, chunk, chunk + 1, 3 * chunk}) {
            Bytes payload(length);
            for (std::size_t i = 0; i < length; ++i) {
                payload[i] = static_cast<std::uint8_t>(i * 7);
            }
            Bytes packets;
            // The same 51 is passed to ResponseMessages as well, so writer and reader agree on it.
            AppendPackets(packets, PacketType::TabularResult, payload, packetSize, 51);
            std::string error;
            const auto messages = testing::ResponseMessages(packets, packetSize, 51, &error);
            ASSERT_EQ(error, "") << packetSize << " " << length;
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], payload);
            // An empty payload still takes one header-only packet; otherwise it is ceiling
            // division, e.g. size 512 gives chunk 504, and length 505 needs 2 packets and 505 + 16
            // = 521 bytes.
            const std::size_t expectedPackets = length == 0 ? 1 : (length + chunk - 1) / chunk;
            EXPECT_EQ(packets.size(), length + 8 * expectedPackets);
            EXPECT_EQ(packets[6], 1);  // packet ids start at 1
        }
    }
}

}  // namespace
}  // namespace catalog_server::tds
