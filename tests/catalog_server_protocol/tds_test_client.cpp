/*
 * Builds and parses the TDS bytes that the catalog-server tests exchange with the server. Builders
 * turn strings into little-endian UTF-16 and assemble PRELOGIN, LOGIN7, batch and RPC payloads;
 * typed RPC parameters become a name, an output flag and pre-encoded type-and-value bytes. Packets
 * splits any payload into packets with 8-byte headers, and ResponseMessages reverses that for
 * server replies, checking each header. DecodeTokens walks a reassembled message into Token
 * records, carrying the latest COLMETADATA columns forward to decode ROW tokens. TokenNames
 * reduces tokens to a space-separated name list for compact assertions.
 */
#include "tds_test_client.h"

#include "common/utf.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace catalog_server::testing {
namespace {

// These little-endian writers append the lowest byte first, so Put16(b, 0x1234) appends 34 12.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}
void Put64(Bytes& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}
void Append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// Five collation bytes shared by the NVARCHAR, VARCHAR and NTEXT builders; the decoder skips them
// as a 5-byte block.
const Bytes kCollation = {0x09, 0x04, 0xD0, 0x00, 0x34};

// Reads bytes/2 little-endian UTF-16 units from p; an odd trailing byte is ignored.
std::string FromUtf16(const std::uint8_t* p, std::size_t bytes) {
    return DecodeUtf16(bytes / 2, [p](std::size_t i) {
        return static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    });
}

RpcParam Param(std::string name, bool output, Bytes typeAndValue) {
    return RpcParam{std::move(name), output, std::move(typeAndValue)};
}

}  // namespace

// Non-hex characters such as spaces are skipped entirely, so digits pair up across them: "0a 0100"
// and "0 a01 00" both give 0a 01 00. A lone final digit is dropped because pending is never
// flushed.
Bytes Hex(std::string_view hex) {
    Bytes out;
    int pending = -1;
    for (const char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else {
            continue;
        }
        if (pending < 0) {
            pending = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending * 16 + v));
            pending = -1;
        }
    }
    return out;
}

// Each byte becomes two lowercase hex digits plus a space, and the 4-byte buffer fits that plus
// the terminator. The final space is removed, and empty input gives an empty string.
std::string ToHex(const Bytes& bytes) {
    std::string out;
    char buffer[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", b);
        out += buffer;
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

// Encodes to UTF-16 code units, each written little-endian, so "A" becomes 41 00.
Bytes Utf16(std::string_view utf8) {
    Bytes out;
    for (const char16_t unit : Utf8ToUtf16(utf8)) {
        Put16(out, unit);
    }
    return out;
}

// The option table is fixed; only the encryption byte varies, and it is written right after the
// six VERSION bytes.
Bytes PreLoginPayload(std::uint8_t encryption) {
    // FreeTDS' request: VERSION, ENCRYPTION, INSTOPT, THREADID, MARS.
    Bytes out = Hex("00 001a 0006 01 0020 0001 02 0021 000c 03 002d 0004 04 0031 0001 ff");
    Append(out, Hex("09 00 00 00 00 00"));
    out.push_back(encryption);
    Append(out, Bytes{'M', 'S', 'S', 'Q', 'L', 'S', 'e', 'r', 'v', 'e', 'r', 0});
    Append(out, Hex("01 02 03 04 00"));
    return out;
}

// Swaps the two nibbles of every UTF-16 byte and XORs the result with 0xA5. For 'a' (61 00) this
// gives 16^A5 = B3 and 00^A5 = A5.
Bytes ScramblePassword(std::string_view password) {
    Bytes bytes = Utf16(password);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
    }
    return bytes;
}

Bytes Login7Payload(const LoginFields& f) {
    // Versions from 0x72000000 up add the change-password and long-SSPI fields, 8 bytes in all, so
    // fixed is 94 instead of 86. fixed must equal the byte count written before variable, or every
    // offset in the table is wrong.
    const bool tds72 = f.tdsVersion >= 0x72000000;
    const std::size_t fixed = tds72 ? 94 : 86;
    struct Field {
        Bytes data;
        std::size_t units;
    };
    // Each Field holds UTF-16 bytes and a length in characters, which is what the offset table
    // stores. The password's length comes from the unscrambled text, which has the same byte
    // count.
    const auto text = [](std::string_view s) { return Field{Utf16(s), Utf16(s).size() / 2}; };
    const std::vector<Field> strings = {
        text("client-host"),
        text(f.user),
        {ScramblePassword(f.password), Utf16(f.password).size() / 2},
        text("TSQL"),
        text("server"),
    };
    const std::vector<Field> later = {text("TDS-Library"), text("us_english"), text(f.database)};

    Bytes variable;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> table;
    for (const Field& s : strings) {
        // Offsets are absolute from the payload start: with fixed 94, the first string sits at 94
        // and the second at 94 plus the first string's byte size.
        table.emplace_back(static_cast<std::uint16_t>(fixed + variable.size()), s.units);
        Append(variable, s.data);
    }
    // A 4-byte slot after the first five strings will hold the FeatureExt offset. It is zero for
    // now because the feature block's position is known only after the last three strings are
    // appended.
    const std::size_t extensionAt = fixed + variable.size();
    Put32(variable, 0);  // patched: absolute offset of FeatureExt
    for (const Field& s : later) {
        table.emplace_back(static_cast<std::uint16_t>(fixed + variable.size()), s.units);
        Append(variable, s.data);
    }
    const std::size_t featureAt = fixed + variable.size();
    Append(variable, Hex("0a 01000000 01 ff"));
    // Writes featureAt little-endian into that slot. The slot is indexed as extensionAt - fixed
    // because its absolute offset includes the fixed part.
    for (int i = 0; i < 4; ++i) {
        variable[extensionAt - fixed + i] = static_cast<std::uint8_t>(featureAt >> (8 * i));
    }

    Bytes out;
    // The total length comes first, computed as fixed plus variable. It matches the real size only
    // while the fixed fields below add up to fixed: 24 + 4 + 8 + 20 + 4 + 12 + 6 + 8 = 86, plus 8
    // for 7.2.
    Put32(out, static_cast<std::uint32_t>(fixed + variable.size()));
    Put32(out, f.tdsVersion);
    Put32(out, f.packetSize);
    Put32(out, 0xF8F28306);
    Put32(out, 1234);
    Put32(out, 0);
    out.push_back(0xE0);
    out.push_back(f.optionFlags2);
    out.push_back(0x00);
    out.push_back(0x18);
    Put32(out, 0);
    Put32(out, 0x0436);
    // The first five table entries come before the extension entry, whose length is always 4; the
    // last three follow it, matching the order the strings were appended.
    for (std::size_t i = 0; i < 5; ++i) {
        Put16(out, table[i].first);
        Put16(out, table[i].second);
    }
    Put16(out, static_cast<std::uint16_t>(extensionAt));
    Put16(out, 4);
    for (std::size_t i = 5; i < 8; ++i) {
        Put16(out, table[i].first);
        Put16(out, table[i].second);
    }
    Append(out, Hex("00 11 22 33 44 55"));  // client id
    // SSPI, attach-db and change-password all point at featureAt with length 0, so they name no
    // data.
    Put16(out, static_cast<std::uint16_t>(featureAt));
    Put16(out, 0);  // SSPI
    Put16(out, static_cast<std::uint16_t>(featureAt));
    Put16(out, 0);  // attach db file
    if (tds72) {
        Put16(out, static_cast<std::uint16_t>(featureAt));
        Put16(out, 0);  // change password
        Put32(out, 0);  // SSPI long
    }
    Append(out, variable);
    return out;
}

// A fixed 22-byte header block placed before every batch and RPC body.
Bytes AllHeaders() {
    return Hex("16000000 12000000 0200 0000000000000000 01000000");
}

Bytes BatchPayload(std::string_view sql) {
    Bytes out = AllHeaders();
    Append(out, Utf16(sql));
    return out;
}

// Type 0xE7 with the maximum size in bytes, which is twice maxChars. A missing value is sent as
// length 0xFFFF, unlike an empty string, which is sent as length 0.
RpcParam NVarChar(std::string name, std::optional<std::string> value, std::uint16_t maxChars) {
    Bytes b{0xE7};
    Put16(b, static_cast<std::uint16_t>(maxChars * 2));
    Append(b, kCollation);
    if (!value) {
        Put16(b, 0xFFFF);
    } else {
        const Bytes text = Utf16(*value);
        Put16(b, static_cast<std::uint16_t>(text.size()));
        Append(b, text);
    }
    return Param(std::move(name), false, b);
}

// Max length 0xFFFF selects the chunked form, and a null is eight 0xFF bytes. Otherwise the
// unknown-length marker is followed by chunks of at most chunkBytes, each with a 32-bit length,
// and a zero length ends them. "abc" (6 bytes) with chunkBytes 4 gives chunks of 4 and 2, then 0;
// an empty string gives only the 0.
RpcParam NVarCharMax(std::string name, std::optional<std::string> value, std::size_t chunkBytes) {
    Bytes b{0xE7, 0xFF, 0xFF};
    Append(b, kCollation);
    if (!value) {
        Put64(b, ~0ull);
    } else {
        const Bytes text = Utf16(*value);
        Put64(b, 0xFFFFFFFFFFFFFFFEull);  // unknown length, as tedious sends it
        for (std::size_t at = 0; at < text.size(); at += chunkBytes) {
            const std::size_t n = std::min(chunkBytes, text.size() - at);
            Put32(b, static_cast<std::uint32_t>(n));
            b.insert(b.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                     text.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        Put32(b, 0);
    }
    return Param(std::move(name), false, b);
}

// Sends the given bytes as they are with maximum length 8000, so the caller controls the encoding.
// utf8Collation swaps in a collation other than kCollation.
RpcParam VarChar(std::string name, std::optional<Bytes> value, bool utf8Collation) {
    Bytes b{0xA7};
    Put16(b, 8000);
    Append(b, utf8Collation ? Hex("09 04 d0 24 00") : kCollation);
    if (!value) {
        Put16(b, 0xFFFF);
    } else {
        Put16(b, static_cast<std::uint16_t>(value->size()));
        Append(b, *value);
    }
    return Param(std::move(name), false, b);
}

// The 32-bit length is written twice, once on each side of the collation; a null uses 0xFFFFFFFF
// in both places and sends no text.
RpcParam NText(std::string name, std::optional<std::string> value) {
    Bytes b{0x63};
    if (!value) {
        Put32(b, 0xFFFFFFFF);
        Append(b, kCollation);
        Put32(b, 0xFFFFFFFF);
    } else {
        const Bytes text = Utf16(*value);
        Put32(b, static_cast<std::uint32_t>(text.size()));
        Append(b, kCollation);
        Put32(b, static_cast<std::uint32_t>(text.size()));
        Append(b, text);
    }
    return Param(std::move(name), false, b);
}

// Writes the column width, then the actual length (0 for null), then width bytes of the value,
// least significant first. Negatives go through the two's-complement uint64, so -2 with width 2
// becomes FE FF.
RpcParam IntN(std::string name, std::optional<std::int64_t> value, std::uint8_t width,
              bool output) {
    Bytes b{0x26, width};
    if (!value) {
        b.push_back(0);
    } else {
        b.push_back(width);
        for (int i = 0; i < width; ++i) {
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(*value) >> (8 * i)));
        }
    }
    return Param(std::move(name), output, b);
}

// Works like IntN with width 1: length 0 for null, otherwise length 1 followed by a 0 or 1 byte.
RpcParam BitN(std::string name, std::optional<bool> value) {
    Bytes b{0x68, 1};
    if (!value) {
        b.push_back(0);
    } else {
        b.push_back(1);
        b.push_back(*value ? 1 : 0);
    }
    return Param(std::move(name), false, b);
}

Bytes RpcCallBody(std::variant<std::uint16_t, std::string> procedure,
                  const std::vector<RpcParam>& params) {
    Bytes out;
    // A numeric procedure id is marked by 0xFFFF where a name length would go. A named procedure
    // gives its length in UTF-16 characters, then the name.
    if (const auto* id = std::get_if<std::uint16_t>(&procedure)) {
        Put16(out, 0xFFFF);
        Put16(out, *id);
    } else {
        const Bytes name = Utf16(std::get<std::string>(procedure));
        Put16(out, static_cast<std::uint16_t>(name.size() / 2));
        Append(out, name);
    }
    // 16-bit option flags, always zero here.
    Put16(out, 0);
    for (const RpcParam& p : params) {
        const Bytes name = Utf16(p.name);
        // Each parameter gets a one-byte character count, then its name, then a status byte of 1
        // for output parameters and 0 otherwise.
        out.push_back(static_cast<std::uint8_t>(name.size() / 2));
        Append(out, name);
        out.push_back(p.output ? 0x01 : 0x00);
        Append(out, p.typeAndValue);
    }
    return out;
}

Bytes RpcPayload(std::variant<std::uint16_t, std::string> procedure,
                 const std::vector<RpcParam>& params) {
    Bytes out = AllHeaders();
    Append(out, RpcCallBody(std::move(procedure), params));
    return out;
}

// Splits payload into packets of at most packetSize bytes, each with an 8-byte header whose length
// field is big-endian. The last packet gets status bit 1, and firstStatusBits is ORed only into
// the first. The do-while still emits one header-only packet for an empty payload. Packet ids
// start at 1 and wrap after 255 because id is 8 bits.
Bytes Packets(std::uint8_t type, const Bytes& payload, std::size_t packetSize,
              std::uint8_t firstStatusBits) {
    Bytes out;
    const std::size_t chunk = packetSize - 8;
    std::size_t at = 0;
    std::uint8_t id = 1;
    do {
        const std::size_t n = std::min(chunk, payload.size() - at);
        const bool last = at + n == payload.size();
        out.push_back(type);
        out.push_back(static_cast<std::uint8_t>((last ? 1 : 0) | (at == 0 ? firstStatusBits : 0)));
        out.push_back(static_cast<std::uint8_t>((n + 8) >> 8));
        out.push_back(static_cast<std::uint8_t>(n + 8));
        out.push_back(0);
        out.push_back(0);
        out.push_back(id++);
        out.push_back(0);
        out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                   payload.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < payload.size());
    return out;
}

// Reassembles server reply packets into message payloads. Each header must have type 0x04, a
// length between 8 and packetSize that stays within the buffer, and the expected spid in bytes 4
// and 5. Any packet before the last must be exactly packetSize. On the first failure error is set
// and the messages completed so far are returned.
std::vector<Bytes> ResponseMessages(const Bytes& packets, std::size_t packetSize,
                                    std::uint16_t spid, std::string* error) {
    std::vector<Bytes> messages;
    Bytes current;
    std::size_t at = 0;
    while (at < packets.size()) {
        if (packets.size() - at < 8) {
            *error = "truncated packet header";
            return messages;
        }
        const std::uint8_t* h = packets.data() + at;
        const std::size_t length = static_cast<std::size_t>((h[2] << 8) | h[3]);
        const std::uint16_t packetSpid = static_cast<std::uint16_t>((h[4] << 8) | h[5]);
        if (h[0] != 0x04 || length < 8 || length > packetSize || at + length > packets.size() ||
            packetSpid != spid) {
            *error = "bad packet header at offset " + std::to_string(at);
            return messages;
        }
        const bool last = (h[1] & 0x01) != 0;
        if (!last && length != packetSize) {
            *error = "a packet before the last one is not full";
            return messages;
        }
        current.insert(current.end(), h + 8, h + length);
        at += length;
        // Status bit 1 closes a message; the payloads before it are concatenated in order.
        if (last) {
            messages.push_back(std::move(current));
            current.clear();
        }
    }
    // Trailing packets that never reach a final packet are dropped, and only error records them.
    if (!current.empty()) {
        *error = "last message has no end-of-message packet";
    }
    return messages;
}

// Decodes tokens until the payload ends. The readers throw std::out_of_range on short input, and
// the catch stores the message in error while keeping the tokens decoded so far. columns persists
// across loop turns, so each ROW uses the most recent COLMETADATA.
std::vector<Token> DecodeTokens(const Bytes& payload, std::string* error) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    std::vector<ColumnInfo> columns;
    const auto need = [&](std::size_t n) {
        if (payload.size() - at < n) {
            throw std::out_of_range("token runs past the end");
        }
    };
    const auto u8 = [&] {
        need(1);
        return payload[at++];
    };
    const auto u16 = [&] {
        need(2);
        const auto v = static_cast<std::uint16_t>(payload[at] | (payload[at + 1] << 8));
        at += 2;
        return v;
    };
    const auto u32 = [&] {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(payload[at + i]) << (8 * i);
        }
        at += 4;
        return v;
    };
    const auto u64 = [&] {
        const std::uint64_t lo = u32();
        return lo | (static_cast<std::uint64_t>(u32()) << 32);
    };
    const auto text = [&](std::size_t units) {
        need(units * 2);
        std::string s = FromUtf16(payload.data() + at, units * 2);
        at += units * 2;
        return s;
    };
    // Sign-extends values narrower than 8 bytes: width 2 with 0xFFFE has bit 15 set, so the upper
    // bits are filled and the result is "-2".
    const auto signedValue = [](std::uint64_t v, int width) {
        if (width < 8 && (v >> (8 * width - 1)) & 1) {
            v |= ~0ull << (8 * width);
        }
        return std::to_string(static_cast<std::int64_t>(v));
    };
    const auto readInt = [&](int width) {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        }
        // One-byte integers are read unsigned, so 0xFF gives "255", not "-1".
        return width == 1 ? std::to_string(v) : signedValue(v, width);
    };
    // Column types that have no length byte, mapped to their value width in bytes.
    const std::map<std::uint8_t, int> fixedWidths = {
        {0x30, 1}, {0x32, 1}, {0x34, 2}, {0x38, 4}, {0x7F, 8}};
    try {
        while (at < payload.size()) {
            Token t;
            t.type = u8();
            switch (t.type) {
                case 0xFD:
                case 0xFE:
                case 0xFF:
                    // DONE-family tokens hold a status, a skipped 16-bit field, then a 64-bit row
                    // count.
                    t.status = u16();
                    u16();
                    t.rowCount = u64();
                    break;
                case 0xAA:
                case 0xAB: {
                    // end is computed from the declared length, so any mismatch with the fields
                    // actually read is rejected below.
                    const std::size_t end = u16() + at;
                    t.number = static_cast<std::int32_t>(u32());
                    t.state = u8();
                    t.severity = u8();
                    t.message = text(u16());
                    t.newValue = text(u8());  // server
                    t.oldValue = text(u8());  // procedure
                    t.line = static_cast<std::int32_t>(u32());
                    if (at != end) {
                        throw std::out_of_range("message token length is wrong");
                    }
                    break;
                }
                case 0xE3: {
                    const std::size_t end = u16() + at;
                    t.envType = u8();
                    // Types 7 and 8 and above carry length-prefixed binary values, stored here as
                    // hex text. Other types carry UTF-16 strings with a character-count prefix.
                    if (t.envType == 7 || t.envType >= 8) {
                        const std::size_t n = u8();
                        need(n);
                        t.newValue =
                            ToHex(Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at),
                                        payload.begin() + static_cast<std::ptrdiff_t>(at + n)));
                        at += n;
                        const std::size_t m = u8();
                        need(m);
                        t.oldValue =
                            ToHex(Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at),
                                        payload.begin() + static_cast<std::ptrdiff_t>(at + m)));
                        at += m;
                    } else {
                        t.newValue = text(u8());
                        t.oldValue = text(u8());
                    }
                    if (at != end) {
                        throw std::out_of_range("ENVCHANGE length is wrong");
                    }
                    break;
                }
                case 0xAD: {
                    const std::size_t length = u16();
                    const std::size_t end = length + at;
                    t.state = u8();  // interface
                    t.tdsVersion = 0;
                    for (int i = 0; i < 4; ++i) {
                        t.tdsVersion = (t.tdsVersion << 8) | u8();
                    }
                    // Besides the name, the token holds 10 bytes: the interface byte, 4 version
                    // bytes read big-endian, the name length and 4 trailing bytes. A 5-character
                    // name therefore needs length 20, and at = end skips the 4 trailing bytes left
                    // unread.
                    const std::size_t units = u8();
                    // FreeTDS derives the name's length from the token length.
                    if (length != 10 + 2 * units) {
                        throw std::out_of_range("LOGINACK length does not match its name");
                    }
                    t.newValue = text(units);
                    at = end;
                    break;
                }
                case 0x81: {
                    // A new COLMETADATA replaces the previous column list.
                    columns.clear();
                    const std::size_t count = u16();
                    for (std::size_t i = 0; i < count; ++i) {
                        ColumnInfo c;
                        // The 32-bit field before the flags is skipped.
                        u32();
                        c.flags = u16();
                        c.type = u8();
                        // 0xE7 columns carry a 16-bit max length and 5 collation bytes, and 0x26
                        // and 0x68 columns carry a one-byte width. Types in fixedWidths carry
                        // nothing more, and any other type stops decoding.
                        if (c.type == 0xE7) {
                            c.maxLength = u16();
                            need(5);
                            at += 5;
                        } else if (c.type == 0x26 || c.type == 0x68) {
                            c.maxLength = u8();
                        } else if (fixedWidths.contains(c.type)) {
                            c.maxLength = static_cast<std::uint32_t>(fixedWidths.at(c.type));
                        } else {
                            throw std::out_of_range("unexpected column type");
                        }
                        c.name = text(u8());
                        columns.push_back(c);
                    }
                    t.columns = columns;
                    break;
                }
                case 0xD1:
                    for (const ColumnInfo& c : columns) {
                        // A max length of 0xFFFF marks a chunked value: a 64-bit total (all ones
                        // for null), then 32-bit-length chunks until a zero length. The total must
                        // equal the chunk bytes unless it is the unknown-length marker, so total 6
                        // with chunks of 4 and 2 passes.
                        if (c.type == 0xE7 && c.maxLength == 0xFFFF) {
                            const std::uint64_t total = u64();
                            if (total == ~0ull) {
                                t.values.emplace_back();
                                continue;
                            }
                            std::string value;
                            std::size_t bytes = 0;
                            for (std::uint32_t n = u32(); n != 0; n = u32()) {
                                value += text(n / 2);
                                bytes += n;
                            }
                            if (total != 0xFFFFFFFFFFFFFFFEull && total != bytes) {
                                throw std::out_of_range("PLP total does not match its chunks");
                            }
                            t.values.emplace_back(value);
                        } else if (c.type == 0xE7) {
                            const std::uint16_t n = u16();
                            if (n == 0xFFFF) {
                                t.values.emplace_back();
                            } else {
                                // The byte length may not exceed the column's declared maximum;
                                // 0xFFFF above means null.
                                if (n > c.maxLength) {
                                    throw std::out_of_range("value longer than its column");
                                }
                                t.values.emplace_back(text(n / 2));
                            }
                        } else if (c.type == 0x26 || c.type == 0x68) {
                            // For 0x26 and 0x68 columns a length byte of 0 means null; otherwise
                            // the value has that many bytes.
                            const std::uint8_t n = u8();
                            if (n == 0) {
                                t.values.emplace_back();
                            } else {
                                t.values.emplace_back(readInt(n));
                            }
                        } else {
                            t.values.emplace_back(readInt(fixedWidths.at(c.type)));
                        }
                    }
                    break;
                case 0x79:
                    t.returnValue = static_cast<std::int32_t>(u32());
                    break;
                // RETURNVALUE holds an ordinal, a name and a status, then a skipped 32-bit and
                // 16-bit field and a type byte. Only 0x26 and 0xE7 are handled: 0x26 is stored as
                // a number in returnValue and 0xE7 as text in newValue. A null 0x26 reads as 0 and
                // a null 0xE7 as an empty string.
                case 0xAC: {
                    t.number = u16();
                    t.message = text(u8());
                    t.status = u8();
                    u32();
                    u16();
                    const std::uint8_t type = u8();
                    if (type == 0x26) {
                        u8();
                        const std::uint8_t n = u8();
                        t.returnValue = n == 0 ? 0 : std::stoll(readInt(n));
                    } else if (type == 0xE7) {
                        u16();
                        need(5);
                        at += 5;
                        const std::uint16_t n = u16();
                        t.newValue = n == 0xFFFF ? "" : text(n / 2);
                    } else {
                        throw std::out_of_range("unexpected return value type");
                    }
                    break;
                }
                default:
                    throw std::out_of_range("unknown token " + std::to_string(t.type));
            }
            tokens.push_back(std::move(t));
        }
    } catch (const std::exception& e) {
        *error = e.what();
    }
    return tokens;
}

std::string TokenNames(const std::vector<Token>& tokens) {
    // Every type that DecodeTokens can produce has a name here; kNames.at throws std::out_of_range
    // for any other type.
    static const std::map<std::uint8_t, const char*> kNames = {
        {0x81, "COLMETADATA"}, {0xAA, "ERROR"},        {0xAB, "INFO"},      {0xAC, "RETURNVALUE"},
        {0xAD, "LOGINACK"},    {0x79, "RETURNSTATUS"}, {0xD1, "ROW"},       {0xE3, "ENVCHANGE"},
        {0xFD, "DONE"},        {0xFE, "DONEPROC"},     {0xFF, "DONEINPROC"}};
    std::string out;
    for (const Token& t : tokens) {
        // Names are joined with single spaces, so three tokens give, for example, "COLMETADATA ROW
        // DONE", and an empty vector gives "".
        out += (out.empty() ? "" : " ") + std::string(kNames.at(t.type));
    }
    return out;
}

}  // namespace catalog_server::testing
