/*
 * Turns a server name as users write it into a ServerAddress, or into the line that tells the user
 * why it cannot be used. ReadServerName first walks the kForms table to strip transport prefixes
 * and return the refusal of an unusable one. It then splits off the port after the last comma and
 * the instance after the first backslash, drops IPv6 brackets, and maps the this-computer names to
 * localhost. ServerNameForms hands out the same table, so callers see exactly the forms the reader
 * knows.
 */
#include "platform/odbc/server_name.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/core/text.h"

namespace quillon::platform::odbc {

namespace {

using Kind = ServerNameForm::Kind;

// Appended to a refusal's own sentence, so it starts with a space.
constexpr std::string_view kWriteInstead =
    " Write the server as host, host,port or host\\instance.";

// The prefix loop visits these in order, so "tcp:" is stripped before the refused forms are
// tested: "tcp:np:x" is still refused as a named pipe.
constexpr std::array kForms = {
    ServerNameForm{"tcp:", Kind::Transport, ""},
    ServerNameForm{"np:", Kind::Refused,
                   "Named pipes (np:) are a Windows transport that this system cannot use."},
    ServerNameForm{"lpc:", Kind::Refused,
                   "Shared memory (lpc:) reaches only a server on the same Windows computer."},
    ServerNameForm{"(localdb)\\", Kind::Refused,
                   "LocalDB runs only on Windows and cannot be reached from this system."},
    ServerNameForm{"admin:", Kind::Refused,
                   "The dedicated administrator connection (admin:) is not for browsing."},
    ServerNameForm{".", Kind::ThisComputer, ""},
    ServerNameForm{"(local)", Kind::ThisComputer, ""},
    ServerNameForm{"localhost", Kind::ThisComputer, ""},
};

// The size check comes first so that substr never yields a shorter text that could compare equal.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string Refusal(std::string_view why) {
    return std::string(why) + std::string(kWriteInstead);
}

}  // namespace

std::span<const ServerNameForm> ServerNameForms() {
    return kForms;
}

std::variant<ServerAddress, std::string> ReadServerName(std::string_view written) {
    std::string_view rest = TrimBlanks(written);
    // This-computer names are whole names, not prefixes, so they are skipped here and matched
    // against the bare host at the end.
    for (const ServerNameForm& form : kForms) {
        if (form.kind == Kind::ThisComputer || !StartsWithNoCase(rest, form.prefix)) {
            continue;
        }
        if (form.kind == Kind::Refused) {
            return Refusal(form.refusal);
        }
        rest = TrimBlanks(rest.substr(form.prefix.size()));
    }

    ServerAddress address;
    // The port follows the last comma; an IPv6 address has colons, never commas.
    if (const std::size_t comma = rest.rfind(','); comma != std::string_view::npos) {
        const std::string_view port = TrimBlanks(rest.substr(comma + 1));
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The whole text must be digits, so "host,14x" and "host," are refused, as are 0 and
        // anything above 65535; this line goes out without the write-instead hint.
        if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
            value == 0 || value > 65535) {
            return std::string("The port after the comma must be a number from 1 to 65535.");
        }
        address.port = static_cast<std::uint16_t>(value);
        rest = TrimBlanks(rest.substr(0, comma));
    }
    // "(local)\SQLEXPRESS" gives instance "SQLEXPRESS" and leaves "(local)", which becomes
    // localhost below.
    if (const std::size_t slash = rest.find('\\'); slash != std::string_view::npos) {
        address.instance = std::string(TrimBlanks(rest.substr(slash + 1)));
        rest = TrimBlanks(rest.substr(0, slash));
        if (address.instance.empty()) {
            return Refusal("The instance name after \"\\\" is missing.");
        }
    }
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
        rest = rest.substr(1, rest.size() - 2);
    }
    // Reached for "", "tcp:" or ",1433" alone.
    if (rest.empty()) {
        return Refusal("The server name is empty.");
    }
    const bool thisComputer = std::ranges::any_of(kForms, [&](const ServerNameForm& form) {
        return form.kind == Kind::ThisComputer && EqualsIgnoringCase(rest, form.prefix);
    });
    address.host = thisComputer ? "localhost" : std::string(rest);
    return address;
}

}  // namespace quillon::platform::odbc
