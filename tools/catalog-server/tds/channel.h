#pragma once

// One client's socket as the connection sees it: whole TDS packets in and out, in clear text or
// through TLS. The TLS handshake itself travels inside PRELOGIN packets; after it, TLS records go
// over the socket directly, for the login packet alone or for the rest of the conversation.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "packet.h"
#include "tls.h"

namespace catalog_server {

class Channel {
public:
    explicit Channel(int fd);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Reads what the socket has (decrypted when TLS is on) into the assembler; false when the
    // peer closed, broke TLS or broke the protocol (the assembler then says how).
    bool Receive(tds::MessageAssembler& assembler);
    // Sends whole packets, encrypted when TLS is on.
    bool Send(const tds::Bytes& packets);

    // Runs the server's side of the handshake, reading the client's PRELOGIN packets through the
    // assembler until the deadline; TLS is on afterwards. False with a reason otherwise.
    bool StartTls(const tls::Identity& identity, tds::MessageAssembler& assembler,
                  std::uint16_t spid, std::chrono::steady_clock::time_point deadline,
                  std::string* error);
    // Back to clear text, as after an encrypted login packet when the client asked for no more.
    void StopTls() { tls_.reset(); }
    bool Encrypted() const { return tls_ != nullptr; }
    const std::string& TlsError() const { return tlsError_; }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<tls::Session> tls_;
    std::string tlsError_;
};

}  // namespace catalog_server
