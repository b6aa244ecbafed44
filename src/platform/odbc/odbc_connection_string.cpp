#include "platform/odbc/odbc_connection_string.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/connection_string_syntax.h"
#include "platform/core/text.h"

namespace quillon::platform::odbc {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return !std::ranges::search(text, part, [](char a, char b) {
                return AsciiLower(a) == AsciiLower(b);
            }).empty();
}

// One value as the driver reads it. The ODBC rule puts a value with ";" (or a leading "{") in
// braces and doubles each "}" inside. FreeTDS reads a braced value up to the first "};" and keeps
// doubled braces as they are, so for it "}" stays single and a value holding "};" cannot be
// written at all: sending it would cut the value short and let its rest pass for further keys.
std::optional<std::string> DriverValue(std::string_view value, bool freeTds) {
    if (!freeTds) {
        return ConnectionStringValue(value);
    }
    if (value.find(';') == std::string_view::npos && !value.starts_with('{')) {
        return std::string(value);
    }
    if (value.find("};") != std::string_view::npos) {
        return std::nullopt;
    }
    return "{" + std::string(value) + "}";
}

}  // namespace

OdbcDriver DriverNamed(std::string_view name) {
    return {std::string(name), ContainsNoCase(name, "tds")};
}

OdbcDriver ConfiguredOdbcDriver() {
    const char* named = std::getenv("QUILLON_ODBC_DRIVER");
    if (named != nullptr && *named != '\0') {
        return DriverNamed(named);
    }
    return DriverNamed(kDefaultDriver);
}

namespace {

// Server=... for the driver, from where the server name leads.
std::string DriverServer(const ServerAddress& address, bool freeTds) {
    if (address.port) {
        // A fixed port makes the instance name a mere label, as it does for SQL Server's tools.
        return freeTds ? address.host : address.host + "," + std::to_string(*address.port);
    }
    return address.instance.empty() ? address.host : address.host + "\\" + address.instance;
}

// The freetds.conf section of one connection that checks the server's certificate.
std::string FreeTdsSection(const ServerAddress& address) {
    std::string text = "[" + std::string(kFreeTdsSection) + "]\n";
    text += "\thost = " + address.host + "\n";
    if (address.port || address.instance.empty()) {
        text += "\tport = " + std::to_string(address.port.value_or(kDefaultSqlServerPort)) + "\n";
    } else {
        text += "\tinstance = " + address.instance + "\n";
    }
    text += "\ttds version = 7.4\n";
    text += "\tencryption = require\n";
    text += "\tca file = system\n";
    text += "\tcheck certificate hostname = yes\n";
    return text;
}

bool FitsOneConfigLine(std::string_view text) {
    return text.find_first_of("\r\n;#[]") == std::string_view::npos;
}

}  // namespace

std::variant<DriverConnection, std::string> TranslateConnectionString(
    std::string_view connectionString, const OdbcDriver& driver, ConnectionSecurity security) {
    DriverConnection result;
    // Driver names with blanks ("ODBC Driver 18 for SQL Server") are braced by convention.
    std::string& out = result.connectionString;
    out = "DRIVER={" + driver.name + "};";
    bool representable = true;
    const auto add = [&](std::string_view key, std::string_view value) {
        const auto text = DriverValue(value, driver.freeTds);
        representable = representable && text.has_value();
        out += std::string(key) + "=" + text.value_or("") + ";";
    };
    const bool freeTdsChecks = driver.freeTds && security.verifyCertificate;
    for (const ConnectionStringKey& key : ParseConnectionString(connectionString)) {
        const std::string_view value = TrimTrailingBlanks(key.value);
        if (EqualsIgnoringCase(key.name, "Server")) {
            auto read = ReadServerName(value);
            if (auto* refusal = std::get_if<std::string>(&read)) {
                return std::move(*refusal);
            }
            result.address = std::get<ServerAddress>(std::move(read));
            if (freeTdsChecks) {
                if (!FitsOneConfigLine(result.address.host) ||
                    !FitsOneConfigLine(result.address.instance)) {
                    return std::string("The server name holds characters that no host name has.");
                }
                add("Servername", kFreeTdsSection);
                result.freeTdsConfig = FreeTdsSection(result.address);
                continue;
            }
            add("Server", DriverServer(result.address, driver.freeTds));
            if (driver.freeTds && result.address.instance.empty()) {
                // FreeTDS has no default port of its own here: without one it does not connect.
                add("Port", std::to_string(result.address.port.value_or(kDefaultSqlServerPort)));
            } else if (driver.freeTds && result.address.port) {
                add("Port", std::to_string(*result.address.port));
            }
        } else if (EqualsIgnoringCase(key.name, "Database")) {
            add("Database", value);
        } else if (EqualsIgnoringCase(key.name, "UID")) {
            add("UID", value);
        } else if (EqualsIgnoringCase(key.name, "Pwd")) {
            add("PWD", value);
        } else if (EqualsIgnoringCase(key.name, "Trusted_connection")) {
            if (EqualsIgnoringCase(value, "YES")) {
                add("Trusted_Connection", "Yes");
            }
        }
        // Provider and anything else means nothing to an ODBC driver.
    }
    if (driver.freeTds) {
        if (!freeTdsChecks) {
            add("Encryption", "require");
            add("TDS_Version", "7.4");
        }
        add("ClientCharset", "UTF-8");
    } else {
        add("Encrypt", "yes");
        add("TrustServerCertificate", security.verifyCertificate ? "no" : "yes");
    }
    if (!representable) {
        return std::string("The user name or password holds \"};\", which the driver cannot read.");
    }
    return result;
}

}  // namespace quillon::platform::odbc
