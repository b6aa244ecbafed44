/*
 * A bare TDS client over a loopback TCP socket, for tests that must send exact bytes. Connect
 * opens the socket and Send writes a whole buffer. ReadMessage joins packets until one carries the
 * end-of-message bit. Login and Query build on these three with the payload builders and
 * DecodeTokens. The descriptor fd_ is the only state; Close and the destructor release it and set
 * it to -1, so closing twice does nothing.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tds/login.h"

namespace catalog_server::testing {

RawClient::~RawClient() {
    Close();
}

void RawClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool RawClient::Connect(int port) {
    // fd_ is assigned before the check, so a failed socket() leaves -1, and a failed connect
    // leaves an open descriptor for Close to release.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd_ >= 0 &&
           ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool RawClient::Send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a socket the server has closed return an error instead of
        // raising SIGPIPE. A partial send loops until every byte is out.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Bytes> RawClient::ReadMessage(int timeoutMs) {
    Bytes payload;
    // Every wait gets the full timeoutMs, so a slow trickle may take longer than that in total. A
    // timeout, an error or a closed peer all give false.
    const auto readExactly = [&](std::uint8_t* out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, timeoutMs) <= 0) {
                return false;
            }
            const ssize_t r = ::recv(fd_, out + got, n - got, 0);
            if (r <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(r);
        }
        return true;
    };
    for (;;) {
        std::uint8_t header[8];
        if (!readExactly(header, 8)) {
            return std::nullopt;
        }
        // Bytes 2 and 3 hold the packet length big-endian, header included: 00 10 means 16 bytes,
        // 8 of them payload. That is why a length below 8 cannot be a packet.
        const std::size_t length = static_cast<std::size_t>((header[2] << 8) | header[3]);
        if (length < 8) {
            return std::nullopt;
        }
        const std::size_t at = payload.size();
        payload.resize(at + length - 8);
        if (!readExactly(payload.data() + at, length - 8)) {
            return std::nullopt;
        }
        // Bit 0 of the status byte marks the last packet; until it comes, each packet's payload is
        // appended in order.
        if ((header[1] & 0x01) != 0) {
            return payload;
        }
    }
}

bool RawClient::Login(const std::string& user, const std::string& password,
                      const std::string& database) {
    // This client cannot encrypt: it says so, and the server answers in clear text.
    if (!Send(Packets(0x12, PreLoginPayload(tds::encryption::kNotSupported))) || !ReadMessage()) {
        return false;
    }
    LoginFields fields;
    fields.user = user;
    fields.password = password;
    fields.database = database;
    if (!Send(Packets(0x10, Login7Payload(fields)))) {
        return false;
    }
    const auto reply = ReadMessage();
    if (!reply) {
        return false;
    }
    std::string error;
    // The login counts as accepted only when a 0xAD token appears among the decoded tokens; a
    // decoding error is ignored.
    for (const Token& t : DecodeTokens(*reply, &error)) {
        if (t.type == 0xAD) {
            return true;
        }
    }
    return false;
}

std::vector<Token> RawClient::Query(const std::string& sql) {
    if (!Send(Packets(0x01, BatchPayload(sql)))) {
        return {};
    }
    const auto reply = ReadMessage();
    if (!reply) {
        return {};
    }
    std::string error;
    return DecodeTokens(*reply, &error);
}

// Reads and discards whatever the server still sends. Returns true only when recv reports end of
// stream or an error, and false when nothing arrives within timeoutMs.
bool RawClient::ClosedByServer(int timeoutMs) {
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return true;
        }
    }
}

}  // namespace catalog_server::testing
