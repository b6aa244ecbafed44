#pragma once

// The UDP socket of the SQL Server Browser answer, on the server's own address.

#include <cstdint>
#include <string>

#include "browser.h"
#include "server.h"

namespace catalog_server {

class BrowserSocket {
public:
    // Binds host:port (UDP); false with a reason when that fails (the port is taken, say).
    bool Open(const std::string& host, std::uint16_t port, std::string* error);
    int Fd() const { return socket_.Get(); }
    explicit operator bool() const { return static_cast<bool>(socket_); }
    // Reads one waiting request and answers it, if it asks for this instance.
    void AnswerOne(const tds::BrowserInstance& instance) const;

private:
    UniqueFd socket_;
};

}  // namespace catalog_server
