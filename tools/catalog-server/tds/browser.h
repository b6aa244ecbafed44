#pragma once

// The SQL Server Browser's answer (SSRP, UDP 1434): clients that are given HOST\INSTANCE ask it
// for the instance's TCP port.

#include <cstdint>
#include <optional>
#include <string>

#include "wire.h"

namespace catalog_server::tds {

struct BrowserInstance {
    std::string serverName;  // the computer's name, as the answer states it
    std::string instanceName;
    std::string version = "15.0.4322.0";
    std::uint16_t tcpPort = 0;
};

// The answer to one request datagram: CLNT_BCAST_EX and CLNT_UCAST_EX (0x02, 0x03: every
// instance) and CLNT_UCAST_INST (0x04 and a name: that instance, when it is this one). nullopt
// for anything else, or another instance's name: the browser then stays silent, as SQL Server's
// does.
std::optional<Bytes> BrowserAnswer(ByteView request, const BrowserInstance& instance);

}  // namespace catalog_server::tds
