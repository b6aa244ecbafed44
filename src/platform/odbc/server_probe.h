#pragma once

// Questions to a server that send no logon, asked after a failed open to tell the user why: the
// SQL Server Browser's port of a named instance, and the encryption a server offers in its
// PRELOGIN answer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/odbc/server_name.h"

namespace quillon::platform::odbc {

// The ENCRYPTION byte of a PRELOGIN answer.
namespace prelogin_encryption {
inline constexpr std::uint8_t kOff = 0x00;
inline constexpr std::uint8_t kOn = 0x01;
inline constexpr std::uint8_t kNotSupported = 0x02;
inline constexpr std::uint8_t kRequired = 0x03;
}  // namespace prelogin_encryption

// The TCP port the SQL Server Browser on host (UDP browserPort) gives for the instance.
std::optional<std::uint16_t> AskBrowserForPort(const std::string& host, const std::string& instance,
                                               std::uint16_t browserPort,
                                               std::chrono::milliseconds timeout);

// Connects to the address (a named instance through the browser on UDP 1434), sends a PRELOGIN
// that offers encryption, and returns the ENCRYPTION byte of the answer; then closes. nullopt when
// the server cannot be reached or does not answer as SQL Server does.
std::optional<std::uint8_t> AskServerEncryption(const ServerAddress& address,
                                                std::chrono::milliseconds timeout);

// The line under the connect failure, found by asking the server (never with a logon) after the
// driver failed to open: empty when there is nothing the user can act on, or when the driver's
// own diagnostics already explain the failure (failureExplained: the server refused the login,
// or could not be reached).
inline constexpr std::string_view kServerCannotEncrypt =
    "The server cannot encrypt the connection, so the logon was not sent.";
inline constexpr std::string_view kCertificateNotTrusted =
    "The server's certificate is not signed by an authority this system trusts, or names another "
    "server (VERIFY_SERVER_CERTIFICATE is on).";
std::string ExplainFailedOpen(const ServerAddress& address, bool verifyCertificate,
                              bool failureExplained);

}  // namespace quillon::platform::odbc
