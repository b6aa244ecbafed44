/*
 * Moves TDS bytes between a client socket and a MessageAssembler, either in clear text or through
 * a tls::Session once StartTls has succeeded. Receive takes whatever one recv returns, decrypts it
 * when TLS is on, and feeds it to the assembler. Send writes a whole byte vector, encrypting it
 * first under TLS. StartTls must run while the channel is still in clear text: it exchanges
 * handshake flights wrapped in PRELOGIN packets through the same assembler. It installs the
 * session only after the handshake finishes with no bytes left over, and TLS failures are kept in
 * tlsError_.
 */
#include "channel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace catalog_server {
namespace {

constexpr std::size_t kReceiveBuffer = 64 * 1024;

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer into a
// false return instead of SIGPIPE, and a send of 0 also counts as failure so the loop cannot spin.
bool SendAll(int fd, const tds::Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads what is available; 0 when the peer closed, -1 on an error.
ssize_t ReceiveSome(int fd, std::vector<std::uint8_t>& buffer) {
    // Retries only on EINTR; EAGAIN and every other error come back as -1.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n;
    }
}

}  // namespace

// The receive buffer is allocated once at 64 KiB, so each Receive reads at most that much.
Channel::Channel(int fd) : fd_(fd), buffer_(kReceiveBuffer) {}

Channel::~Channel() = default;

bool Channel::Receive(tds::MessageAssembler& assembler) {
    const ssize_t n = ReceiveSome(fd_, buffer_);
    if (n <= 0) {
        return false;
    }
    const tds::ByteView received(buffer_.data(), static_cast<std::size_t>(n));
    if (!tls_) {
        return assembler.Feed(received);
    }
    tds::Bytes plain;
    if (!tls_->Decrypt(received, plain)) {
        tlsError_ = tls_->Error();
        return false;
    }
    // When the received bytes yield no plaintext yet, that still counts as success and nothing is
    // fed to the assembler.
    return plain.empty() || assembler.Feed(plain);
}

bool Channel::Send(const tds::Bytes& packets) {
    if (!tls_) {
        return SendAll(fd_, packets);
    }
    tds::Bytes records;
    if (!tls_->Encrypt(packets, records)) {
        tlsError_ = tls_->Error();
        return false;
    }
    return SendAll(fd_, records);
}

bool Channel::StartTls(const tls::Identity& identity, tds::MessageAssembler& assembler,
                       std::uint16_t spid, std::chrono::steady_clock::time_point deadline,
                       std::string* error) {
    auto session = std::make_unique<tls::Session>(identity);
    tds::Bytes out;
    // An empty input starts the handshake, and out receives whatever the session sends first.
    tls::Session::Step step = session->Handshake({}, out);
    // Wraps pending handshake bytes in PRELOGIN packets of the default size for this spid, sends
    // them and empties out; returns true when there is nothing to send.
    const auto flush = [&] {
        if (out.empty()) {
            return true;
        }
        // The server's handshake bytes go back in PRELOGIN packets, as SQL Server sends them.
        tds::Bytes packets;
        tds::AppendPackets(packets, tds::PacketType::PreLogin, out, tds::kDefaultPacketSize, spid);
        out.clear();
        return SendAll(fd_, packets);
    };
    // Each round sends the server's flight, then waits for one whole PRELOGIN message from the
    // client and hands its payload back to the session.
    while (step == tls::Session::Step::NeedMore) {
        if (!flush()) {
            *error = "client left during the TLS handshake";
            return false;
        }
        while (!assembler.HasMessage()) {
            // The time left is rounded up to whole milliseconds, so 0.4 ms left polls for 1 ms
            // instead of timing out early. A deadline that has already passed skips poll and
            // counts as a timeout.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            const int ready =
                left.count() <= 0 ? 0 : ::poll(&pfd, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                *error = "no TLS handshake in time (--login-timeout-ms)";
                return false;
            }
            // If the assembler rejected the bytes, its own message is reported; otherwise the peer
            // is taken to have left.
            if (!Receive(assembler)) {
                *error = assembler.Error().empty() ? "client left during the TLS handshake"
                                                   : assembler.Error();
                return false;
            }
        }
        // The loop above only ends once HasMessage is true, so Next yields a message here.
        const tds::Message message = *assembler.Next();
        if (message.type != tds::PacketType::PreLogin) {
            *error = "expected the TLS handshake in PRELOGIN packets, got packet type " +
                     std::to_string(static_cast<int>(message.type));
            return false;
        }
        step = session->Handshake(message.payload, out);
    }
    // Flushed before the Failed check so the client still gets the session's last bytes; the send
    // result only matters once the handshake has succeeded.
    const bool sent = flush();  // the last flight, or the alert that ends a failed handshake
    if (step == tls::Session::Step::Failed) {
        *error = session->Error();
        return false;
    }
    if (!sent) {
        *error = "client left during the TLS handshake";
        return false;
    }
    if (assembler.Partial() || assembler.HasMessage()) {
        // The client waits for the server's last flight before it sends anything encrypted.
        *error = "clear-text bytes after the TLS handshake";
        return false;
    }
    // tls_ is set only now, so Receive and Send stayed in clear text for the whole handshake.
    tls_ = std::move(session);
    return true;
}

}  // namespace catalog_server
