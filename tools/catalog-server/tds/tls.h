#pragma once

// TLS for a TDS connection, on OpenSSL with memory buffers. OpenSSL never touches the socket:
// the handshake travels inside PRELOGIN packets, and only what follows it goes over the socket as
// plain TLS records, so the connection decides where each byte goes.

#include <memory>
#include <optional>
#include <string>

#include "wire.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace catalog_server::tls {

// The server's certificate and private key, shared by every connection.
class Identity {
public:
    // A certificate and key in PEM files; nullopt with a reason when they cannot be used.
    static std::optional<Identity> Load(const std::string& certificateFile,
                                        const std::string& keyFile, std::string* error);
    // A fresh self-signed certificate for hostName (and localhost, 127.0.0.1 and ::1), valid for
    // a year, as a SQL Server without a configured certificate makes at its start.
    static std::optional<Identity> SelfSigned(const std::string& hostName, std::string* error);

    SSL_CTX* Context() const { return context_.get(); }

private:
    explicit Identity(std::shared_ptr<SSL_CTX> context) : context_(std::move(context)) {}

    std::shared_ptr<SSL_CTX> context_;
};

// One connection's TLS state, server side.
class Session {
public:
    explicit Session(const Identity& identity);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    enum class Step { NeedMore, Done, Failed };
    // Takes handshake bytes from the client (empty to start) and appends what must go back.
    Step Handshake(tds::ByteView received, tds::Bytes& reply);
    // Appends the TLS records that carry `plain`.
    bool Encrypt(tds::ByteView plain, tds::Bytes& records);
    // Appends the plain bytes of the records received so far; a partial record waits for the
    // rest. False when the records are broken or the client closed the TLS session.
    bool Decrypt(tds::ByteView records, tds::Bytes& plain);
    // OpenSSL's reason for the last failure.
    const std::string& Error() const { return error_; }

private:
    bool Drain(tds::Bytes& out);
    void Fail(const char* what);

    SSL* ssl_ = nullptr;
    std::string error_;
};

}  // namespace catalog_server::tls
