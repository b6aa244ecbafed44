#pragma once

// The syntax of connection strings ("Key=value;Key={va;lue};"), shared by the code that builds
// them and the drivers' adapters that read them back.

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// One value as it goes into a connection string (braces where the format needs them).
std::string ConnectionStringValue(std::string_view value);

struct ConnectionStringKey {
    std::string name;   // as written, blanks around it removed
    std::string value;  // braces and doubled "}" undone
};

// Splits a connection string into its keys, in order. Empty parts are skipped.
std::vector<ConnectionStringKey> ParseConnectionString(std::string_view text);

}  // namespace quillon
