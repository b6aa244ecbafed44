/*
 * Speaks sway's i3-ipc framing over a nonblocking Unix socket: each message is the magic "i3-ipc",
 * a 32-bit payload length and a 32-bit type in host byte order, then the payload.
 * SwayMessageReader collects received bytes and yields whole messages. SwayIpcSocket sends a
 * request, waits for a reply of the same type, and keeps every other message it reads meanwhile in
 * pending_, so the next ReadAvailable hands them out in arrival order.
 */
#include "platform/wayland/sway_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

namespace quillon::platform::wayland {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
// A reply larger than this is not sway's (a tree of some hundred windows is a few hundred kB).
constexpr std::uint32_t kMaxPayload = 64u << 20;

std::uint32_t ReadUint32(const char* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload) {
    std::string message(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message.append(payload);
    return message;
}

std::optional<SwayMessage> SwayMessageReader::Next() {
    // Broken is sticky: after a bad magic or an oversized length no more messages come from this
    // reader, since the byte stream can no longer be framed.
    if (broken_ || buffer_.size() < kHeaderSize) {
        return std::nullopt;
    }
    if (std::string_view(buffer_).substr(0, kMagic.size()) != kMagic) {
        broken_ = true;
        return std::nullopt;
    }
    const std::uint32_t length = ReadUint32(buffer_.data() + kMagic.size());
    if (length > kMaxPayload) {
        broken_ = true;
        return std::nullopt;
    }
    // A partial message stays in the buffer until later Append calls complete it.
    if (buffer_.size() < kHeaderSize + length) {
        return std::nullopt;
    }
    SwayMessage message{ReadUint32(buffer_.data() + kMagic.size() + sizeof(std::uint32_t)),
                        buffer_.substr(kHeaderSize, length)};
    buffer_.erase(0, kHeaderSize + length);
    return message;
}

std::optional<SwayIpcSocket> SwayIpcSocket::Connect(const std::string& path) {
    sockaddr_un address{};
    // sun_path is zero-filled, so a path shorter than its size keeps its terminating NUL; an empty
    // or too long path is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // Wrapping the descriptor before connect lets the destructor close it when connect fails.
    SwayIpcSocket connection(fd);
    // A local socket connects at once or not at all.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    return connection;
}

SwayIpcSocket::SwayIpcSocket(SwayIpcSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      reader_(std::move(other.reader_)),
      pending_(std::move(other.pending_)) {}

SwayIpcSocket& SwayIpcSocket::operator=(SwayIpcSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        reader_ = std::move(other.reader_);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

SwayIpcSocket::~SwayIpcSocket() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool SwayIpcSocket::Send(std::uint32_t type, std::string_view payload) {
    const std::string message = EncodeSwayMessage(type, payload);
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE.
        const ssize_t n = send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd waiting{fd_, POLLOUT, 0};
            // A full socket buffer is waited on for up to a second per stall; a timeout, a poll
            // error or a zero-byte send fails the send.
            if (poll(&waiting, 1, 1000) > 0) {
                continue;
            }
        }
        return false;
    }
    return true;
}

bool SwayIpcSocket::ReadAvailable(std::vector<SwayMessage>& messages) {
    // Messages set aside by an earlier Request come before anything newly read.
    for (SwayMessage& message : pending_) {
        messages.push_back(std::move(message));
    }
    pending_.clear();
    bool open = true;
    std::array<char, 16384> chunk{};
    for (;;) {
        const ssize_t n = recv(fd_, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            reader_.Append(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // recv returning 0 means sway closed the socket; only EAGAIN, meaning there is nothing
        // more to read for now, keeps it open, and any other error counts as closed.
        open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    while (std::optional<SwayMessage> message = reader_.Next()) {
        messages.push_back(std::move(*message));
    }
    // Whole messages read before a close or a framing error are still delivered, even when false
    // is returned.
    return open && !reader_.Broken();
}

std::optional<std::string> SwayIpcSocket::Request(std::uint32_t type, std::string_view payload,
                                                  std::chrono::milliseconds timeout) {
    if (!Send(type, payload)) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<SwayMessage> kept;
    for (;;) {
        std::vector<SwayMessage> messages;
        const bool open = ReadAvailable(messages);
        for (auto it = messages.begin(); it != messages.end(); ++it) {
            // The first message of the request's type is the reply; other messages read meanwhile,
            // and those after the reply, go to pending_ in order.
            if (it->type == type) {
                kept.insert(kept.end(), std::make_move_iterator(it + 1),
                            std::make_move_iterator(messages.end()));
                pending_ = std::move(kept);
                return std::move(it->payload);
            }
            kept.push_back(std::move(*it));
        }
        if (!open) {
            pending_ = std::move(kept);
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd_, POLLIN, 0};
        // A poll that returns 0 at the deadline loops once more to read, after which left is not
        // positive and the request fails; EINTR just retries.
        if (left.count() <= 0 ||
            (poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)) {
            pending_ = std::move(kept);
            return std::nullopt;
        }
    }
}

}  // namespace quillon::platform::wayland
