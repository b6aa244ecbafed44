#pragma once

// Server names as users write them, copied from their other tools, and how each is reached over
// TCP. One table holds every form; ReadServerName is the one reading of it.
//
//   host                   host, port 1433
//   host,port              host, port
//   host\instance          host, the port that the SQL Server Browser (UDP 1434) gives
//   host\instance,port     host, port (the instance name is then only a label)
//   tcp:<any of the above> the same: TCP is the only transport here
//   .  (local)  localhost  this computer, as localhost, with ,port or \instance as above
//   ::1  [fe80::1],1433    an IPv6 address, bare or in brackets
//   np:...  lpc:...  (localdb)\...  admin:...   refused: no such transport on this system

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quillon::platform::odbc {

// Where a server name leads: a TCP host with a fixed port, a named instance, or neither (1433).
struct ServerAddress {
    std::string host;  // without brackets; "localhost" for this computer
    std::optional<std::uint16_t> port;
    std::string instance;  // empty unless reached through the SQL Server Browser

    bool operator==(const ServerAddress&) const = default;
};

// One form of the table: its leading text and what happens to it. A refused form carries the
// line the user reads under the connect failure.
struct ServerNameForm {
    std::string_view prefix;  // compared without regard to letter case
    enum class Kind { Transport, ThisComputer, Refused } kind;
    std::string_view refusal;
};

std::span<const ServerNameForm> ServerNameForms();

inline constexpr std::uint16_t kDefaultSqlServerPort = 1433;
inline constexpr std::uint16_t kSqlServerBrowserPort = 1434;

// The address a server name leads to, or the line that says why it cannot be reached from here.
std::variant<ServerAddress, std::string> ReadServerName(std::string_view written);

}  // namespace quillon::platform::odbc
