#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/odbc/server_name.h"

namespace quillon::platform::odbc {

// The ODBC driver that connections go through.
struct OdbcDriver {
    std::string name;      // a driver library's path or a driver name registered with unixODBC
    bool freeTds = false;  // takes FreeTDS's own keys (Port, TDS_Version, ClientCharset)
};

// The FreeTDS driver of Debian's tdsodbc package, by path, so it needs no registration.
inline constexpr std::string_view kFreeTdsDriverPath =
    "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

#ifdef _WIN32
// Every Windows has Microsoft's "SQL Server" driver; a newer one ("ODBC Driver 18 for SQL
// Server") can be named with QUILLON_ODBC_DRIVER.
inline constexpr std::string_view kDefaultDriver = "SQL Server";
#else
inline constexpr std::string_view kDefaultDriver = kFreeTdsDriverPath;
#endif

// QUILLON_ODBC_DRIVER when it is set (a path or a registered name), otherwise the default driver.
OdbcDriver ConfiguredOdbcDriver();
OdbcDriver DriverNamed(std::string_view name);

// How connections are protected. Every connection is encrypted; with verifyCertificate the
// server's certificate must also be signed by an authority the system trusts and name the server
// (for cloud servers), otherwise it is accepted as it is, as SQL Server's own tools do by default.
struct ConnectionSecurity {
    bool verifyCertificate = false;
};

// What the driver is given for one open.
struct DriverConnection {
    std::string connectionString;  // for SQLDriverConnect
    // A freetds.conf of the connection's own (FREETDSCONF) when the connection string cannot
    // say everything: FreeTDS takes its certificate checks only from there. Empty when none.
    std::string freeTdsConfig;
    ServerAddress address;  // where the server name leads
};

// The name of the freetds.conf section that a DriverConnection's freeTdsConfig holds.
inline constexpr std::string_view kFreeTdsSection = "quillon";

// Translates the program's connection string (Provider, Server, Database, UID, Pwd,
// Trusted_connection) into the driver's keys:
//   Provider            dropped
//   Server              read by ReadServerName (server_name.h), then for FreeTDS
//                       Server=host[;Port=port] or Server=host\instance (FreeTDS asks the
//                       server's browser for the port), for other drivers host[,port] or
//                       host\instance
//   Database, UID, Pwd  Database, UID, PWD
//   Trusted_connection=YES   Trusted_Connection=Yes (Kerberos with FreeTDS, integrated login with
//                            Microsoft's driver)
// and encryption required: FreeTDS Encryption=require (with the certificate checks in its own
// freetds.conf section when they are asked for), other drivers Encrypt=yes and
// TrustServerCertificate=yes, or no when the certificate is checked. FreeTDS also gets
// TDS_Version=7.4 and ClientCharset=UTF-8. Values are quoted the way the driver reads them.
// The line that tells the user why, when the string cannot be given to the driver (a server
// name of a transport this system lacks, a port that is no number, a value the driver cannot
// read back whole).
std::variant<DriverConnection, std::string> TranslateConnectionString(
    std::string_view connectionString, const OdbcDriver& driver, ConnectionSecurity security = {});

}  // namespace quillon::platform::odbc
