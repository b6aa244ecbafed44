/*
 * Turns command-line arguments into ServerOptions, or into a message saying what is wrong. Each
 * option takes its value either after '=' or as the next argument. --script and --generate-tables
 * attach to the most recent --database, so argument order matters. After the loop the whole set is
 * checked (a database is present, certificate and key come as a pair, no database name repeats)
 * and a default login is added. All of these are skipped when help was asked for.
 */
#include "options.h"

#include <charconv>
#include <limits>

#include "common/ascii.h"

namespace catalog_server {
namespace {

// Accepts only a base-10 integer that fills all of text and lies in [min, max]. An empty string, a
// leading '+' or space, or trailing characters such as the x in "80x" fail, and out is left
// unchanged on failure.
bool ParseNumber(std::string_view text, long long min, long long max, long long& out) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::variant<ServerOptions, std::string> ParseOptions(const std::vector<std::string_view>& args) {
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::string_view value;
        bool hasValue = false;
        // Only arguments starting with "--" are split at the first '='. "--port=" yields an empty
        // value that still counts as given, so the next argument is not taken.
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // Help is accepted anywhere, also in the --help=x form, whose value is dropped.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // Takes the following argument as the value when none came after '=', whatever it looks
        // like: "--host --port" makes "--port" the host.
        const auto needValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            if (i + 1 >= args.size()) {
                return false;
            }
            value = args[++i];
            return true;
        };
        const std::string option(name);
        const auto numberError = [&](std::string_view range) {
            return "option " + option + " needs " + std::string(range) + ", not '" +
                   std::string(value) + "'";
        };
        // A new option must be named here as well as given a branch below, or it is refused as
        // unknown.
        if (name != "--host" && name != "--port" && name != "--database" && name != "--script" &&
            name != "--login" && name != "--generate-tables" && name != "--latency-ms" &&
            name != "--log" && name != "--max-connections" && name != "--login-timeout-ms" &&
            name != "--request-time-limit-ms" && name != "--encryption" &&
            name != "--certificate" && name != "--key" && name != "--instance" &&
            name != "--browser-port") {
            return "unknown option '" + option + "'";
        }
        if (!needValue()) {
            return "option " + option + " needs a value";
        }
        long long number = 0;
        if (name == "--host") {
            if (value.empty()) {
                return std::string("option --host needs a host name or address");
            }
            options.host = value;
        } else if (name == "--port") {
            // Repeating a single-valued option keeps the last value.
            if (!ParseNumber(value, 0, 65535, number)) {
                return numberError("a port number from 0 to 65535");
            }
            options.port = static_cast<std::uint16_t>(number);
        } else if (name == "--database") {
            if (value.empty()) {
                return std::string("option --database needs a name");
            }
            // Each --database opens a new entry that later --script and --generate-tables options
            // fill.
            options.databases.push_back(ScriptSource{std::string(value), {}, 0});
        } else if (name == "--script") {
            if (options.databases.empty()) {
                return "--script " + std::string(value) + " comes before any --database";
            }
            options.databases.back().files.emplace_back(value);
        } else if (name == "--login") {
            // Splits at the first colon: "sa:a:b" gives user sa and password a:b. An empty user is
            // refused; an empty password, as in "sa:", is kept.
            const std::size_t colon = value.find(':');
            if (colon == value.npos || colon == 0) {
                return "option --login needs USER:PASSWORD, not '" + std::string(value) + "'";
            }
            options.logins.push_back(
                {std::string(value.substr(0, colon)), std::string(value.substr(colon + 1))});
        } else if (name == "--generate-tables") {
            if (options.databases.empty()) {
                return std::string("--generate-tables comes before any --database");
            }
            if (!ParseNumber(value, 0, std::numeric_limits<int>::max(), number)) {
                return numberError("a number of tables");
            }
            options.databases.back().generatedTables = static_cast<int>(number);
        } else if (name == "--latency-ms") {
            if (!ParseNumber(value, 0, 3'600'000, number)) {
                return numberError("a number of milliseconds");
            }
            options.latencyMs = static_cast<int>(number);
        } else if (name == "--max-connections") {
            if (!ParseNumber(value, 1, 10'000, number)) {
                return numberError("a number of connections from 1 to 10000");
            }
            options.maxConnections = static_cast<int>(number);
        } else if (name == "--login-timeout-ms" || name == "--request-time-limit-ms") {
            const bool login = name == "--login-timeout-ms";
            // Both are bounded by one hour, but the login timeout must be at least 1 ms while the
            // request limit may be 0.
            if (!ParseNumber(value, login ? 1 : 0, 3'600'000, number)) {
                return numberError("a number of milliseconds");
            }
            (login ? options.loginTimeoutMs : options.requestTimeLimitMs) =
                static_cast<int>(number);
        } else if (name == "--encryption") {
            if (value == "off") {
                options.encryption = tds::EncryptionMode::Off;
            } else if (value == "on") {
                options.encryption = tds::EncryptionMode::On;
            } else if (value == "required") {
                options.encryption = tds::EncryptionMode::Required;
            } else {
                return "option --encryption needs off, on or required, not '" + std::string(value) +
                       "'";
            }
        } else if (name == "--certificate" || name == "--key") {
            if (value.empty()) {
                return "option " + option + " needs a file name";
            }
            (name == "--key" ? options.keyFile : options.certificateFile) = value;
        } else if (name == "--instance") {
            // Rejects names longer than 16 characters or containing a backslash, semicolon, comma
            // or space.
            if (value.empty() || value.size() > 16 ||
                value.find_first_of("\\;, ") != std::string_view::npos) {
                return "option --instance needs a name of at most 16 characters, not '" +
                       std::string(value) + "'";
            }
            options.instance = value;
        } else if (name == "--browser-port") {
            if (!ParseNumber(value, 0, 65535, number)) {
                return numberError("a port number from 0 to 65535");
            }
            options.browserPort = static_cast<std::uint16_t>(number);
        } else if (name == "--log") {
            if (value.empty()) {
                return std::string("option --log needs a file name");
            }
            options.logFile = value;
        }
    }
    // With help asked for, the checks below and the default login are skipped, so help works
    // without a database.
    if (options.help) {
        return options;
    }
    if (options.databases.empty()) {
        return std::string("no database given: use --database NAME --script FILE.sql");
    }
    // Either both files are given or neither.
    if (options.certificateFile.empty() != options.keyFile.empty()) {
        return std::string("--certificate and --key go together");
    }
    // Compares each name with every earlier one, ignoring case, and reports the later one as
    // written.
    for (std::size_t i = 0; i < options.databases.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const std::string& a = options.databases[i].database;
            const std::string& b = options.databases[j].database;
            if (EqualsIgnoringCase(a, b)) {
                return "database " + a + " is named twice";
            }
        }
    }
    // demo/demo is added only when no --login was given.
    if (options.logins.empty()) {
        options.logins.push_back({"demo", "demo"});
    }
    return options;
}

}  // namespace catalog_server
