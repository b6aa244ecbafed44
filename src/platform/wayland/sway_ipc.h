#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform::wayland {

// Message types of sway's IPC (the i3 IPC protocol).
namespace sway_ipc {
inline constexpr std::uint32_t kRunCommand = 0;
inline constexpr std::uint32_t kSubscribe = 2;
inline constexpr std::uint32_t kGetTree = 4;
inline constexpr std::uint32_t kGetConfig = 9;
// Events carry the high bit.
inline constexpr std::uint32_t kEventWindow = 0x80000003;
inline constexpr std::uint32_t kEventBinding = 0x80000005;
}  // namespace sway_ipc

struct SwayMessage {
    std::uint32_t type = 0;
    std::string payload;  // JSON text
};

// One message as it goes over the socket: "i3-ipc", the payload's length and the type (both
// 32 bits in the machine's order), then the payload.
std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload);

// Cuts the bytes read from the socket into whole messages, whatever pieces they arrive in.
class SwayMessageReader {
public:
    void Append(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole message, if one has arrived.
    std::optional<SwayMessage> Next();
    // True once the bytes cannot be a message (a peer that does not speak this protocol).
    bool Broken() const { return broken_; }

private:
    std::string buffer_;
    bool broken_ = false;
};

// A connection to sway's IPC socket (the path in SWAYSOCK), closed with the object.
class SwayIpcSocket {
public:
    static std::optional<SwayIpcSocket> Connect(const std::string& path);
    SwayIpcSocket(SwayIpcSocket&& other) noexcept;
    SwayIpcSocket& operator=(SwayIpcSocket&& other) noexcept;
    SwayIpcSocket(const SwayIpcSocket&) = delete;
    SwayIpcSocket& operator=(const SwayIpcSocket&) = delete;
    ~SwayIpcSocket();

    int Fd() const { return fd_; }
    bool Send(std::uint32_t type, std::string_view payload);
    // Sends a request and waits for its reply, at most `timeout` (sway answers at once; the bound
    // only keeps a compositor that hangs from freezing the window). Events read meanwhile wait
    // for the next ReadAvailable.
    std::optional<std::string> Request(std::uint32_t type, std::string_view payload,
                                       std::chrono::milliseconds timeout);
    // The messages that have arrived, without waiting. False once the compositor has closed the
    // socket or sent what is not a message.
    bool ReadAvailable(std::vector<SwayMessage>& messages);

private:
    explicit SwayIpcSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
    SwayMessageReader reader_;
    // Messages read while waiting for a reply that were not that reply (events).
    std::vector<SwayMessage> pending_;
};

}  // namespace quillon::platform::wayland
