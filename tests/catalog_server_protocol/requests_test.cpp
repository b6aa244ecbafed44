// Parsing what clients send: PRELOGIN, LOGIN7 (offsets, password scrambling, old layouts,
// hostile offsets) and RPC parameters of every type the clients use.

#include <gtest/gtest.h>

#include "tds/login.h"
#include "tds/requests.h"
#include "tds_test_client.h"

namespace catalog_server::tds {
namespace {

using testing::Hex;

// The server's side of the encryption table: what it answers to each client, and how much of
// the conversation then goes through TLS. A client without the option counts as one that cannot.
TEST(PreLogin, EncryptionTable) {
    using enum EncryptionMode;
    constexpr std::uint8_t kOff = encryption::kOff;
    constexpr std::uint8_t kOn = encryption::kOn;
    constexpr std::uint8_t kNo = encryption::kNotSupported;
    constexpr std::uint8_t kReq = encryption::kRequired;
    struct Case {
        EncryptionMode server;
        std::optional<std::uint8_t> client;
        std::uint8_t reply;
        TlsScope scope;
        bool refuse;
    };
    // Read each row as: the server's mode, what the client's PRELOGIN offered, the server's reply,
    // how much goes through TLS, and whether the connection is refused. Under On, a client
    // offering off is answered off but still has its login encrypted. Under Required, a client
    // offering off is told required, and a client that cannot encrypt is refused.
    const Case cases[] = {
        {Off, kOff, kNo, TlsScope::None, false},
        {Off, kOn, kNo, TlsScope::None, false},  // the client ends it
        {Off, kNo, kNo, TlsScope::None, false},
        {On, kOff, kOff, TlsScope::LoginOnly, false},
        {On, kOn, kOn, TlsScope::Full, false},
        {On, kReq, kOn, TlsScope::Full, false},
        {On, kNo, kNo, TlsScope::None, false},
        {On, std::nullopt, kNo, TlsScope::None, false},
        {Required, kOff, kReq, TlsScope::Full, false},
        {Required, kOn, kOn, TlsScope::Full, false},
        {Required, kReq, kOn, TlsScope::Full, false},
        {Required, kNo, kReq, TlsScope::None, true},
        {Required, std::nullopt, kReq, TlsScope::None, true},
    };
    for (const Case& c : cases) {
        const EncryptionAnswer answer = NegotiateEncryption(c.server, c.client);
        // The label prints the server mode as its enum number and the client byte in decimal, or
        // "none" when the client sent no encryption option.
        const std::string label = "server " + std::to_string(static_cast<int>(c.server)) +
                                  ", client " +
                                  (c.client ? std::to_string(*c.client) : std::string("none"));
        EXPECT_EQ(answer.reply, c.reply) << label;
        EXPECT_EQ(answer.scope, c.scope) << label;
        EXPECT_EQ(answer.refuse, c.refuse) << label;
    }
}

TEST(PreLogin, ReadsEncryptionAndRejectsBrokenTables) {
    std::string error;
    const auto request = ParsePreLogin(testing::PreLoginPayload(encryption::kRequired), &error);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->encryption, encryption::kRequired);
    // Each hex string is a PRELOGIN that ParsePreLogin must refuse; the empty one has no option
    // table at all.
    for (const char* broken : {"", "01 0020 0001", "01 ffff 0001 ff", "00 0006 0fff ff 00"}) {
        EXPECT_FALSE(ParsePreLogin(Hex(broken), &error)) << broken;
    }
}

TEST(Login7, ReadsFieldsAndPassword) {
    testing::LoginFields fields;
    fields.user = "demo";
    // The password holds a two-byte UTF-8 character and a colon, and it must come back byte for
    // byte after the builder's scrambling. appName, language and the TDS version are not set here,
    // so they come from what Login7Payload fills in by default.
    fields.password = "p\xC3\xA4ss:w0rd";
    fields.database = "Orders";
    fields.packetSize = 8192;
    std::string error;
    const auto login = ParseLogin7(testing::Login7Payload(fields), &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->userName, "demo");
    EXPECT_EQ(login->password, "p\xC3\xA4ss:w0rd");
    EXPECT_EQ(login->database, "Orders");
    EXPECT_EQ(login->appName, "TSQL");
    EXPECT_EQ(login->language, "us_english");
    EXPECT_EQ(login->packetSize, 8192u);
    EXPECT_EQ(login->tdsVersion, 0x74000004u);
    EXPECT_FALSE(login->integratedSecurity);
}

TEST(Login7, ReadsTheShorterTds71Layout) {
    testing::LoginFields fields;
    // With version 0x71000001 the builder writes the older, shorter layout. The database is still
    // read, and the password is the builder's default because none was set.
    fields.tdsVersion = 0x71000001;
    fields.database = "Second";
    std::string error;
    const auto login = ParseLogin7(testing::Login7Payload(fields), &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->database, "Second");
    EXPECT_EQ(login->password, "demo");
}

TEST(Login7, DetectsIntegratedSecurity) {
    testing::LoginFields fields;
    // Setting 0x83 in the second option-flags byte is enough for the parser to report integrated
    // security.
    fields.optionFlags2 = 0x83;
    std::string error;
    const auto login = ParseLogin7(testing::Login7Payload(fields), &error);
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->integratedSecurity);
}

TEST(Login7, RejectsFieldsOutsideTheMessage) {
    const Bytes good = testing::Login7Payload({});
    struct Case {
        const char* name;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    // Each case overwrites bytes of a valid payload at a fixed offset. The first two hit the user
    // name's offset and length at 40 and 42; these are little-endian, so F0 FF is 0xFFF0. The last
    // two hit the total length at 0, once far above the payload size and once 16, below the fixed
    // part.
    const std::vector<Case> cases = {
        {"user offset past the end", 40, {0xF0, 0xFF}},
        {"user length past the end", 42, {0xFF, 0x7F}},
        {"declared length larger than the message", 0, {0xFF, 0xFF, 0x00, 0x00}},
        {"declared length smaller than the fixed part", 0, {0x10, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        std::string error;
        EXPECT_FALSE(ParseLogin7(bad, &error)) << c.name;
    }
    std::string error;
    // A payload cut to its first 60 bytes must also be refused.
    EXPECT_FALSE(ParseLogin7(Bytes(good.begin(), good.begin() + 60), &error));
}

// Renders a decoded value as NULL, "int N" or "text S" so that each case compares as a single
// string. It assumes a Value is empty, an int64 or a string.
std::string Describe(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) {
        return "NULL";
    }
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return "int " + std::to_string(*n);
    }
    return "text " + std::get<std::string>(v);
}

// One parameter per row: its wire bytes (type information and value) and what it decodes to.
TEST(RpcParameters, DecodeEveryTypeTheClientsSend) {
    // Sending 5000 characters in chunks of 999 forces the value to be split across several pieces
    // that the parser must join.
    const std::string longText(5000, 'x');
    // The raw rows begin with the type byte. Worked examples: int4 f6 ff ff ff is -10
    // little-endian, and int1 ff reads unsigned as 255. In decimal(5,2), 05 is the value length,
    // 00 the sign (negative) and 39 30 00 00 is 12345, scaled by 2 to -123.45. The datetime has 0
    // days and 0x012c = 300 ticks of 1/300 s, one second after 1900-01-01. The guid keeps its
    // first three groups little-endian, so 33 22 11 00 prints as 00112233. In CP1252, 80 is the
    // euro sign.
    const struct {
        const char* name;
        Bytes wire;
        std::string expected;
    } cases[] = {
        {"nvarchar",
         testing::NVarChar("",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e")
             .typeAndValue,
         "text Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"nvarchar empty", testing::NVarChar("", "").typeAndValue, "text "},
        {"nvarchar NULL", testing::NVarChar("", std::nullopt).typeAndValue, "NULL"},
        {"nvarchar(max) in chunks", testing::NVarCharMax("", longText, 999).typeAndValue,
         "text " + longText},
        {"nvarchar(max) NULL", testing::NVarCharMax("", std::nullopt, 10).typeAndValue, "NULL"},
        {"varchar CP1252", testing::VarChar("", Hex("80 e9")).typeAndValue,
         "text \xE2\x82\xAC\xC3\xA9"},
        {"varchar UTF-8 collation", testing::VarChar("", Hex("c3 a9"), true).typeAndValue,
         "text \xC3\xA9"},
        {"ntext", testing::NText("", "select 1").typeAndValue, "text select 1"},
        {"ntext NULL", testing::NText("", std::nullopt).typeAndValue, "NULL"},
        {"intn 1", testing::IntN("", 200, 1).typeAndValue, "int 200"},
        {"intn 2", testing::IntN("", -3, 2).typeAndValue, "int -3"},
        {"intn 4", testing::IntN("", -70000, 4).typeAndValue, "int -70000"},
        {"intn 8", testing::IntN("", -5000000000, 8).typeAndValue, "int -5000000000"},
        {"intn NULL", testing::IntN("", std::nullopt).typeAndValue, "NULL"},
        {"bitn", testing::BitN("", true).typeAndValue, "int 1"},
        {"bitn NULL", testing::BitN("", std::nullopt).typeAndValue, "NULL"},
        {"int4", Hex("38 f6 ff ff ff"), "int -10"},
        {"int1", Hex("30 ff"), "int 255"},
        {"bit", Hex("32 02"), "int 1"},
        {"null type", Hex("1f"), "NULL"},
        {"float 8", Hex("6d 08 08 00 00 00 00 00 00 f8 3f"), "text 1.5"},
        {"decimal(5,2) -123.45", Hex("6a 11 05 02 05 00 39 30 00 00"), "text -123.45"},
        {"numeric(10,0) 42", Hex("6c 11 0a 00 05 01 2a 00 00 00"), "int 42"},
        {"guid", Hex("24 10 10 33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff"),
         "text 00112233-4455-6677-8899-AABBCCDDEEFF"},
        {"datetime", Hex("6f 08 08 00 00 00 00 2c 01 00 00"), "text 1900-01-01 00:00:01.000"},
        {"date", Hex("28 03 80 46 0b"), "text 2024-02-29"},
        {"datetime2(3)", Hex("2a 03 07 e8 03 00 00 80 46 0b"), "text 2024-02-29 00:00:01.000"},
        {"money", Hex("6e 08 08 00 00 00 00 10 27 00 00"), "text 1.0000"},
    };
    for (const auto& c : cases) {
        // The call body holds the name "p" and no parameters. The two zero bytes then start one
        // parameter with an empty name and status 0, the case's type and value bytes follow, and
        // ALL_HEADERS goes in front as every request needs.
        Bytes body = testing::RpcCallBody(std::string("p"), {});
        body.push_back(0);  // unnamed
        body.push_back(0);  // status
        body.insert(body.end(), c.wire.begin(), c.wire.end());
        Bytes payload = testing::AllHeaders();
        payload.insert(payload.end(), body.begin(), body.end());
        auto parsed = ParseRpc(payload);
        ASSERT_TRUE(std::holds_alternative<std::vector<RpcCall>>(parsed)) << c.name;
        const auto& calls = std::get<std::vector<RpcCall>>(parsed);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].parameters.size(), 1u) << c.name;
        EXPECT_EQ(Describe(calls[0].parameters[0].value), c.expected) << c.name;
        // Besides the value, each parameter keeps its original bytes, which must equal exactly
        // what was sent.
        EXPECT_EQ(calls[0].parameters[0].wire, c.wire) << c.name;
    }
}

TEST(RpcParameters, UnknownTypeIsARequestErrorAndTruncationAProtocolError) {
    Bytes payload = testing::RpcPayload(std::string("p"), {});
    // After an empty name and status 0 comes type byte f1, which the parser does not handle. That
    // must be a request error numbered 8009, not a protocol error.
    const Bytes xml = Hex("00 00 f1 00");
    Bytes withXml = payload;
    withXml.insert(withXml.end(), xml.begin(), xml.end());
    const auto unknown = ParseRpc(withXml);
    ASSERT_TRUE(std::holds_alternative<RequestError>(unknown));
    EXPECT_EQ(std::get<RequestError>(unknown).error.number, 8009);

    Bytes truncated = testing::RpcPayload(std::string("p"), {testing::NVarChar("@a", "hello")});
    // Dropping the last 3 bytes cuts into the "hello" value, which must be a protocol error.
    truncated.resize(truncated.size() - 3);
    EXPECT_TRUE(std::holds_alternative<ProtocolError>(ParseRpc(truncated)));

    Bytes badHeaders = testing::RpcPayload(std::string("p"), {});
    badHeaders[0] = 0xFF;  // ALL_HEADERS longer than the message
    EXPECT_TRUE(std::holds_alternative<ProtocolError>(ParseRpc(badHeaders)));
}

TEST(RpcCalls, ByIdByNameAndBatched) {
    // The call is by number 10, which ProcedureName reports as sp_executesql. The 0x80 byte
    // separates it from a second call by name in the same payload, and each call keeps its own
    // parameters.
    Bytes payload = testing::RpcPayload(std::uint16_t{10}, {testing::NVarChar("@statement", "x")});
    payload.push_back(0x80);
    const Bytes second = testing::RpcCallBody(std::string("[Orders]..sp_tables"),
                                              {testing::NVarChar("@table_name", "T%")});
    payload.insert(payload.end(), second.begin(), second.end());
    const auto parsed = ParseRpc(payload);
    ASSERT_TRUE(std::holds_alternative<std::vector<RpcCall>>(parsed));
    const auto& calls = std::get<std::vector<RpcCall>>(parsed);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(ProcedureName(calls[0]), "sp_executesql");
    EXPECT_EQ(calls[0].parameters[0].name, "@statement");
    EXPECT_EQ(ProcedureName(calls[1]), "[Orders]..sp_tables");
    EXPECT_EQ(calls[1].parameters[0].name, "@table_name");
}

}  // namespace
}  // namespace catalog_server::tds
