#include "tcp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <list>

namespace quillon::testing {

namespace {

// Tries each address the lookup returns, IPv4 or IPv6 since the hints leave the family unset, and
// keeps the first socket that connects; -1 when the lookup fails or no address connects.
int ConnectTo(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return -1;
    }
    int fd = -1;
    for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a send to a peer that has closed into an error instead of SIGPIPE in
        // the test process; the loop covers partial sends.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<TcpRelay> TcpRelay::Start(const std::string& targetHost, int targetPort,
                                          std::string& error) {
    std::unique_ptr<TcpRelay> relay(new TcpRelay());
    relay->targetHost_ = targetHost;
    relay->targetPort_ = targetPort;
    relay->listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Value-initialised, so the port is 0 and the kernel picks a free one, which getsockname reads
    // back into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int pipeFds[2];
    if (relay->listener_ < 0 ||
        ::bind(relay->listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(relay->listener_, 16) != 0 ||
        ::getsockname(relay->listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "the relay cannot listen";
        return nullptr;
    }
    relay->stopRead_ = pipeFds[0];
    relay->stopWrite_ = pipeFds[1];
    relay->port_ = ntohs(address.sin_port);
    // Started last because Run reads stopRead_ and listener_; the raw pointer stays valid since
    // the destructor joins the thread before the relay goes away.
    relay->thread_ = std::thread([r = relay.get()] { r->Run(); });
    return relay;
}

TcpRelay::~TcpRelay() {
    if (thread_.joinable()) {
        const char byte = 1;
        // The byte makes the stop slot readable, so Run breaks out of its loop; joining before the
        // closes below keeps the thread off closed descriptors.
        [[maybe_unused]] const ssize_t n = ::write(stopWrite_, &byte, 1);
        thread_.join();
    }
    for (const int fd : {listener_, stopRead_, stopWrite_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string TcpRelay::ServerValue() const {
    return "127.0.0.1," + std::to_string(port_);
}

void TcpRelay::Run() {
    struct Pair {
        int client = -1;
        int server = -1;
        bool clientOpen = true;
        bool serverOpen = true;
    };
    std::list<Pair> pairs;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        // Slot 0 is the stop pipe and slot 1 the listener, then two slots per pair in list order;
        // a direction that has ended gets -1, which poll skips.
        std::vector<pollfd> fds = {{stopRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.clientOpen ? p.client : -1, POLLIN, 0});
            fds.push_back({p.serverOpen ? p.server : -1, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            break;
        }
        std::size_t index = 2;
        // index steps by two for every pair, erased ones included, so it stays in line with the
        // slots built before this loop.
        for (auto it = pairs.begin(); it != pairs.end(); index += 2) {
            Pair& p = *it;
            // Each direction: read, record, forward; an end is passed on as a half close.
            const auto pump = [&](int from, int to, bool& open, std::vector<std::uint8_t>& log,
                                  short revents) {
                if (!open || revents == 0) {
                    return;
                }
                const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    // End of stream or a read error ends this direction and half-closes the other
                    // socket, so its peer sees the end while the reverse direction keeps flowing.
                    open = false;
                    ::shutdown(to, SHUT_WR);
                    return;
                }
                {
                    std::lock_guard lock(mutex_);
                    log.insert(log.end(), buffer.begin(), buffer.begin() + n);
                }
                if (!SendAll(to, buffer.data(), static_cast<std::size_t>(n))) {
                    open = false;
                }
            };
            pump(p.client, p.server, p.clientOpen, fromClients_, fds[index].revents);
            pump(p.server, p.client, p.serverOpen, fromServers_, fds[index + 1].revents);
            // A pair is closed only once both directions have ended; the decrement and notify then
            // wake WaitUntilIdle.
            if (!p.clientOpen && !p.serverOpen) {
                ::close(p.client);
                ::close(p.server);
                it = pairs.erase(it);
                std::lock_guard lock(mutex_);
                --open_;
                changed_.notify_all();
            } else {
                ++it;
            }
        }
        // Accepting after the pair loop keeps the new pair out of this round, which has no poll
        // slots for it.
        if ((fds[1].revents & POLLIN) != 0) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const int server = ConnectTo(targetHost_, targetPort_);
            if (server < 0) {
                ::close(client);
                continue;
            }
            pairs.push_back(Pair{client, server});
            std::lock_guard lock(mutex_);
            ++connections_;
            ++open_;
        }
    }
    for (const Pair& p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}

bool TcpRelay::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_ == 0; });
}

std::vector<std::uint8_t> TcpRelay::FromClients() const {
    std::lock_guard lock(mutex_);
    return fromClients_;
}

std::vector<std::uint8_t> TcpRelay::FromServers() const {
    std::lock_guard lock(mutex_);
    return fromServers_;
}

int TcpRelay::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

}  // namespace quillon::testing
