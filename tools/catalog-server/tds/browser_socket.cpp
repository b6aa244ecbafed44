/*
 * Opens the UDP socket for the browser answer and serves one datagram at a time. Open resolves
 * host and port to passive datagram addresses and keeps the first one that binds. AnswerOne is
 * called when the non-blocking socket has data. It reads one request, hands it to
 * tds::BrowserAnswer and sends any reply back to the sender's address.
 */
#include "browser_socket.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace catalog_server {

bool BrowserSocket::Open(const std::string& host, std::uint16_t port, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        *error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    // Frees the address list on every return path, including the successful bind inside the loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    std::string reason = "no address";
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // The socket is non-blocking, so a recvfrom with nothing waiting returns at once instead
        // of stalling AnswerOne's caller.
        UniqueFd fd(::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd && ::bind(fd.Get(), a->ai_addr, a->ai_addrlen) == 0) {
            socket_ = std::move(fd);
            return true;
        }
        // Only the errno of the last failing address is reported; an empty address list keeps "no
        // address".
        reason = std::strerror(errno);
    }
    *error = "cannot answer as the SQL Server Browser on " + host + " UDP " + service + ": " +
             reason + " (--browser-port)";
    return false;
}

void BrowserSocket::AnswerOne(const tds::BrowserInstance& instance) const {
    // A datagram longer than 2048 bytes is cut short by recvfrom, and BrowserAnswer sees only its
    // start.
    std::array<std::uint8_t, 2048> request{};
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(socket_.Get(), request.data(), request.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    // An empty datagram (n of 0) or a failed read such as EAGAIN is dropped without an answer.
    if (n <= 0) {
        return;
    }
    const auto answer =
        tds::BrowserAnswer(tds::ByteView(request.data(), static_cast<std::size_t>(n)), instance);
    if (answer) {
        ::sendto(socket_.Get(), answer->data(), answer->size(), 0,
                 reinterpret_cast<const sockaddr*>(&from), fromLength);
    }
}

}  // namespace catalog_server
