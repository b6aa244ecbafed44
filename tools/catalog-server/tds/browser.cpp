/*
 * Builds the reply to one SQL Server Browser request datagram. The first byte picks the kind of
 * request. A by-name request must match this instance, ignoring case, and fit within
 * kMaxInstanceName. The reply is one response byte, a little-endian 16-bit length, then
 * semicolon-separated text naming the server, the instance, the version and the TCP port.
 */
#include "browser.h"

#include "common/ascii.h"

namespace catalog_server::tds {
namespace {

constexpr std::uint8_t kBroadcastEx = 0x02;
constexpr std::uint8_t kUnicastEx = 0x03;
constexpr std::uint8_t kUnicastInstance = 0x04;
constexpr std::uint8_t kServerResponse = 0x05;
constexpr std::size_t kMaxInstanceName = 32;  // SQL Server allows 16; a little slack

}  // namespace

std::optional<Bytes> BrowserAnswer(ByteView request, const BrowserInstance& instance) {
    if (request.empty()) {
        return std::nullopt;
    }
    if (request[0] == kUnicastInstance) {
        // The name, ended by a NUL (which some clients leave out).
        std::string name;
        // Stops at the first NUL or at the datagram's end, so {0x04,'S','Q','L'} and
        // {0x04,'S','Q','L',0,'x'} both give "SQL"; bytes after a NUL are not read.
        for (std::size_t i = 1; i < request.size() && request[i] != 0; ++i) {
            name += static_cast<char>(request[i]);
        }
        if (name.size() > kMaxInstanceName || !EqualsIgnoringCase(name, instance.instanceName)) {
            return std::nullopt;
        }
    } else if (request[0] != kBroadcastEx && request[0] != kUnicastEx) {
        return std::nullopt;
    }
    // The text lists exactly one instance and ends with two semicolons.
    const std::string text = "ServerName;" + instance.serverName + ";InstanceName;" +
                             instance.instanceName + ";IsClustered;No;Version;" + instance.version +
                             ";tcp;" + std::to_string(instance.tcpPort) + ";;";
    Bytes answer;
    ByteWriter w(answer);
    w.U8(kServerResponse);
    // The length counts only the text bytes, not the three header bytes, and the cast keeps its
    // low 16 bits.
    w.U16LE(static_cast<std::uint16_t>(text.size()));
    w.Raw(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return answer;
}

}  // namespace catalog_server::tds
