/*
 * Probes a server directly after an open has failed, to tell the user why it could not connect
 * encrypted. AskServerEncryption picks the port: the fixed one, 1433, or the one the SQL Server
 * Browser gives over UDP through AskBrowserForPort. It then connects over TCP with a non-blocking
 * socket, sends one PRELOGIN packet and reads the ENCRYPTION option of the answer. Each wait runs
 * against a deadline set when its call starts, through WaitFor. ExplainFailedOpen turns the answer
 * into the line shown to the user, or into nothing when the probe learns nothing.
 */
#include "platform/odbc/server_probe.h"

#include <vector>

#include "platform/core/text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#endif

namespace quillon::platform::odbc {

#ifdef _WIN32

// The Windows build reports the failure without the reason.
std::optional<std::uint16_t> AskBrowserForPort(const std::string&, const std::string&,
                                               std::uint16_t, std::chrono::milliseconds) {
    // With no answer, ExplainFailedOpen returns an empty line on Windows.
    return std::nullopt;
}

std::optional<std::uint8_t> AskServerEncryption(const ServerAddress&, std::chrono::milliseconds) {
    return std::nullopt;
}

#else

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Closes the descriptor when it goes out of scope; a failed socket() gives -1, which is never
// closed.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// On a resolver failure the pointer is null, and unique_ptr calls no deleter on null, so callers
// simply see an empty address list.
Addresses Resolve(const std::string& host, std::uint16_t port, int type) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        found = nullptr;
    }
    return Addresses(found, ::freeaddrinfo);
}

// The time left is computed again on every pass, so a poll cut short by a signal resumes without
// stretching the deadline. The ceiling keeps 0.4 ms from turning into a poll of 0 ms that would
// return at once. Any ready event, errors included, gives true; the next send or recv then meets
// the error itself.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

// A connected, non-blocking socket to one of the addresses, or -1.
int ConnectTcp(const addrinfo* addresses, Clock::time_point deadline) {
    // All addresses share one deadline, so a first address that hangs can use up the time of the
    // rest.
    for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        // A non-blocking connect normally fails with EINPROGRESS; errno is read before the wait,
        // and SO_ERROR after it says whether the connection was made.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            return fd;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            // The socket stays non-blocking, which is why SendAll and ReceiveExactly retry on
            // EAGAIN.
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

bool SendAll(int fd, const Bytes& bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool ReceiveExactly(int fd, std::uint8_t* out, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        // A return of 0 means the peer closed before all bytes came, and counts as failure.
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLIN, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// A PRELOGIN packet offering encryption: VERSION, ENCRYPTION = ON, INSTOPT (empty), THREADID,
// MARS off.
Bytes PreLoginPacket() {
    const Bytes payload = {0x00, 0x00, 0x1A, 0x00, 0x06,  // VERSION
                           0x01, 0x00, 0x20, 0x00, 0x01,  // ENCRYPTION
                           0x02, 0x00, 0x21, 0x00, 0x01,  // INSTOPT
                           0x03, 0x00, 0x22, 0x00, 0x04,  // THREADID
                           0x04, 0x00, 0x26, 0x00, 0x01,  // MARS
                           0xFF,                          // end of the table
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, prelogin_encryption::kOn,  // data
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The packet length counts its 8-byte header: 39 payload bytes give 47, stored high byte
    // first.
    const std::size_t length = payload.size() + 8;
    Bytes packet = {0x12,
                    0x01,
                    static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length),
                    0x00,
                    0x00,
                    0x01,
                    0x00};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// The ENCRYPTION option of a PRELOGIN answer's option table.
std::optional<std::uint8_t> EncryptionOption(const Bytes& payload) {
    // Each entry is 5 bytes: a token, a 2-byte offset and a 2-byte length, both high byte first,
    // with offsets counted from the payload's start. The loop stops at the end marker or when
    // fewer than 5 bytes remain. The option's first data byte is returned only when its offset
    // lies inside the payload.
    for (std::size_t i = 0; i + 5 <= payload.size() && payload[i] != 0xFF; i += 5) {
        const std::size_t offset = (std::size_t{payload[i + 1]} << 8) | payload[i + 2];
        const std::size_t length = (std::size_t{payload[i + 3]} << 8) | payload[i + 4];
        if (payload[i] == 0x01 && length >= 1 && offset < payload.size()) {
            return payload[offset];
        }
    }
    return std::nullopt;
}

// "ServerName;H;InstanceName;I;IsClustered;No;Version;15.0;tcp;1433;;" -> the tcp value of the
// record whose InstanceName matches.
std::optional<std::uint16_t> BrowserPort(std::string_view text, std::string_view instance) {
    bool matching = false;
    std::size_t pos = 0;
    // The answer is read as alternating key and value. An empty key marks the ";;" between records
    // and clears the match, so a tcp value is taken only from the record whose InstanceName
    // matched.
    while (pos < text.size()) {
        const std::size_t keyEnd = text.find(';', pos);
        if (keyEnd == std::string_view::npos) {
            break;
        }
        const std::string_view key = text.substr(pos, keyEnd - pos);
        if (key.empty()) {  // ";;" ends one instance's record
            matching = false;
            pos = keyEnd + 1;
            continue;
        }
        const std::size_t valueEnd = text.find(';', keyEnd + 1);
        const std::string_view value =
            text.substr(keyEnd + 1, valueEnd == std::string_view::npos ? std::string_view::npos
                                                                       : valueEnd - keyEnd - 1);
        if (EqualsIgnoringCase(key, "InstanceName")) {
            matching = EqualsIgnoringCase(value, instance);
        } else if (matching && EqualsIgnoringCase(key, "tcp")) {
            unsigned port = 0;
            for (const char c : value) {
                // Checking for more than 65535 before multiplying keeps the running value far
                // below unsigned overflow, since 65535 * 10 + 9 still fits.
                if (c < '0' || c > '9' || port > 65535) {
                    return std::nullopt;
                }
                port = port * 10 + static_cast<unsigned>(c - '0');
            }
            // An empty tcp value leaves 0 and gives no port.
            return port > 0 && port <= 65535 ? std::optional<std::uint16_t>(port) : std::nullopt;
        }
        if (valueEnd == std::string_view::npos) {
            break;
        }
        pos = valueEnd + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> AskBrowserForPort(const std::string& host, const std::string& instance,
                                               std::uint16_t browserPort,
                                               std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    const Addresses addresses = Resolve(host, browserPort, SOCK_DGRAM);
    // The instance name follows the request byte and ends with a zero byte.
    Bytes request = {0x04};  // CLNT_UCAST_INST: one instance, by name
    request.insert(request.end(), instance.begin(), instance.end());
    request.push_back(0x00);
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        // Each resolved address gets its own UDP socket; connect fixes the peer so that recv takes
        // answers only from that address.
        const Socket socket(::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (socket.get() < 0 || ::connect(socket.get(), a->ai_addr, a->ai_addrlen) != 0 ||
            ::send(socket.get(), request.data(), request.size(), 0) < 0 ||
            !WaitFor(socket.get(), POLLIN, deadline)) {
            continue;
        }
        // A datagram can be no larger than this, so the answer is never truncated.
        std::vector<std::uint8_t> answer(65535);
        const ssize_t n = ::recv(socket.get(), answer.data(), answer.size(), 0);
        if (n < 3 || answer[0] != 0x05) {  // SVR_RESP
            continue;
        }
        // The declared length is low byte first; it is clamped to the bytes actually received, so
        // a short answer is never read past.
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n) - 3,
                                                         answer[1] | (std::size_t{answer[2]} << 8));
        return BrowserPort(
            std::string_view(reinterpret_cast<const char*>(answer.data()) + 3, length), instance);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> AskServerEncryption(const ServerAddress& address,
                                                std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // The port is chosen in this order: the fixed port, 1433 when there is no instance, otherwise
    // the one the browser gives.
    std::optional<std::uint16_t> port = address.port;
    if (!port) {
        // The browser query gets the whole timeout of its own, while the TCP steps below use what
        // is left of this call's deadline, which was started before it.
        port = address.instance.empty() ? std::optional<std::uint16_t>(kDefaultSqlServerPort)
                                        : AskBrowserForPort(address.host, address.instance,
                                                            kSqlServerBrowserPort, timeout);
    }
    if (!port) {
        return std::nullopt;
    }
    const Addresses addresses = Resolve(address.host, *port, SOCK_STREAM);
    const Socket socket(ConnectTcp(addresses.get(), deadline));
    if (socket.get() < 0 || !SendAll(socket.get(), PreLoginPacket(), deadline)) {
        return std::nullopt;
    }
    std::uint8_t header[8];
    if (!ReceiveExactly(socket.get(), header, sizeof header, deadline) || header[0] != 0x04) {
        return std::nullopt;
    }
    // This length includes the header, high byte first; a value under 8 is refused so that length
    // - 8 cannot wrap around.
    const std::size_t length = (std::size_t{header[2]} << 8) | header[3];
    if (length < 8) {
        return std::nullopt;
    }
    Bytes payload(length - 8);
    if (!ReceiveExactly(socket.get(), payload.data(), payload.size(), deadline)) {
        return std::nullopt;
    }
    return EncryptionOption(payload);
}

#endif

std::string ExplainFailedOpen(const ServerAddress& address, bool verifyCertificate,
                              bool failureExplained) {
    // An open whose failure the driver already explained, or one with no host, is not probed. A
    // failed probe also gives an empty line, so the caller shows nothing more.
    if (failureExplained || address.host.empty()) {
        return {};
    }
    const auto encryption = AskServerEncryption(address, std::chrono::seconds(5));
    if (!encryption) {
        return {};
    }
    if (*encryption == prelogin_encryption::kNotSupported) {
        return std::string(kServerCannotEncrypt);
    }
    // A server that can encrypt only makes a difference when its certificate is checked.
    return verifyCertificate ? std::string(kCertificateNotTrusted) : std::string();
}

}  // namespace quillon::platform::odbc
