/*
 * Wraps OpenSSL for TLS carried inside TDS packets rather than directly on a socket. Identity
 * builds a server SSL_CTX limited to TLS 1.2, from PEM files or from a self-signed P-256
 * certificate made at once. Each Session drives one SSL object over two memory BIOs: callers write
 * received bytes in and collect the bytes to send, framing them themselves. Handshake is called
 * until it reports Done, then Encrypt and Decrypt handle the data. A failure stores OpenSSL's
 * error text in the session.
 */
#include "tls.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>

namespace catalog_server::tls {
namespace {

// Takes the oldest queued OpenSSL error and clears the rest of the queue, so a stale error is not
// reported for a later call. With an empty queue, only the caller's text is returned.
std::string LastError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return what;
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return what + ": " + text.data();
}

// Lets unique_ptr free OpenSSL objects with their own free functions, which are fixed in the type,
// so no function pointer is stored per object.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using NumberPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// One 16-byte buffer holds either result, 4 bytes for IPv4 or 16 for IPv6. Only whether parsing
// succeeds is used.
bool IsAddress(const std::string& host) {
    std::array<unsigned char, 16> buffer{};
    return ::inet_pton(AF_INET, host.c_str(), buffer.data()) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), buffer.data()) == 1;
}

// "DNS:name,DNS:localhost,IP:127.0.0.1,IP:::1", each name once.
std::string AlternativeNames(const std::string& hostName) {
    std::string names;
    const auto add = [&](const std::string& entry) {
        if (("," + names + ",").find("," + entry + ",") == std::string::npos) {
            names += (names.empty() ? "" : ",") + entry;
        }
    };
    if (!hostName.empty()) {
        add((IsAddress(hostName) ? "IP:" : "DNS:") + hostName);
    }
    add("DNS:localhost");
    add("IP:127.0.0.1");
    add("IP:::1");
    return names;
}

// Issuer and subject are the certificate itself, as it signs itself. X509_add_ext copies the
// extension, so the local one is freed on return.
bool AddExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

std::shared_ptr<SSL_CTX> NewContext(std::string* error) {
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) {
        *error = LastError("cannot set up TLS");
        return nullptr;
    }
    // TLS 1.2, as SQL Server speaks it inside the TDS 7 handshake; 1.3 belongs to TDS 8, where
    // TLS comes before PRELOGIN. No session tickets: nothing may follow the handshake's last
    // flight outside the PRELOGIN packets.
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_OFF);
    return context;
}

}  // namespace

// Checks, in order, the chain file, the key file and whether they match. The first failure names
// the file concerned and returns nothing.
std::optional<Identity> Identity::Load(const std::string& certificateFile,
                                       const std::string& keyFile, std::string* error) {
    std::shared_ptr<SSL_CTX> context = NewContext(error);
    if (!context) {
        return std::nullopt;
    }
    // The chain form also accepts intermediate certificates after the leaf in the same PEM file.
    if (SSL_CTX_use_certificate_chain_file(context.get(), certificateFile.c_str()) != 1) {
        *error = LastError("cannot use the certificate " + certificateFile);
        return std::nullopt;
    }
    if (SSL_CTX_use_PrivateKey_file(context.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = LastError("cannot use the key " + keyFile);
        return std::nullopt;
    }
    if (SSL_CTX_check_private_key(context.get()) != 1) {
        *error = LastError("the key " + keyFile + " does not belong to " + certificateFile);
        return std::nullopt;
    }
    return Identity(std::move(context));
}

std::optional<Identity> Identity::SelfSigned(const std::string& hostName, std::string* error) {
    std::shared_ptr<SSL_CTX> context = NewContext(error);
    if (!context) {
        return std::nullopt;
    }
    // An elliptic-curve key: made in a millisecond, where RSA would slow every start.
    const KeyPtr key(EVP_EC_gen("P-256"));
    const CertificatePtr certificate(X509_new());
    std::array<unsigned char, 8> serial{};
    if (!key || !certificate || RAND_bytes(serial.data(), serial.size()) != 1) {
        *error = LastError("cannot make a certificate");
        return std::nullopt;
    }
    serial[0] &= 0x7F;  // a positive serial number
    const NumberPtr number(BN_bin2bn(serial.data(), serial.size(), nullptr));
    const std::string commonName = hostName.empty() ? "localhost" : hostName;
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // The && chain stops at the first failing step. Signing comes after every field and extension
    // is set, so the signature covers them all. Version value 2 means X.509 v3, which extensions
    // require. The certificate is valid from one hour back to 365 days ahead.
    const bool made =
        number && X509_set_version(certificate.get(), 2) == 1 &&
        BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())) != nullptr &&
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) != nullptr &&
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365L * 24 * 3600) != nullptr &&
        X509_set_pubkey(certificate.get(), key.get()) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                   -1, 0) == 1 &&
        X509_set_issuer_name(certificate.get(), name) == 1 &&
        AddExtension(certificate.get(), NID_subject_alt_name, AlternativeNames(hostName)) &&
        AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth") &&
        X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0 &&
        SSL_CTX_use_certificate(context.get(), certificate.get()) == 1 &&
        SSL_CTX_use_PrivateKey(context.get(), key.get()) == 1;
    if (!made) {
        *error = LastError("cannot make a certificate");
        return std::nullopt;
    }
    return Identity(std::move(context));
}

// If setup fails, ssl_ stays null, the error text is kept, and every later Handshake, Encrypt or
// Decrypt returns failure.
Session::Session(const Identity& identity) : ssl_(SSL_new(identity.Context())) {
    if (ssl_ == nullptr) {
        Fail("cannot start TLS");
        return;
    }
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (in == nullptr || out == nullptr) {
        BIO_free(in);
        BIO_free(out);
        SSL_free(ssl_);
        ssl_ = nullptr;
        Fail("cannot start TLS");
        return;
    }
    SSL_set_bio(ssl_, in, out);  // the session owns both from here
    // Sets the server role, so the handshake waits for the client's hello.
    SSL_set_accept_state(ssl_);
}

Session::~Session() {
    SSL_free(ssl_);
}

void Session::Fail(const char* what) {
    error_ = LastError(what);
}

// Empties the write BIO into out in reads of up to 16 KiB. An empty BIO returns n <= 0 and ends
// the loop, so the result is always true.
bool Session::Drain(tds::Bytes& out) {
    BIO* bio = SSL_get_wbio(ssl_);
    std::array<std::uint8_t, 16 * 1024> buffer{};
    for (;;) {
        const int n = BIO_read(bio, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) {
            return true;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

// received may be empty, in which case only the handshake advances. NeedMore means the caller
// should send reply and wait for more bytes. On failure, reply can still hold an alert worth
// sending.
Session::Step Session::Handshake(tds::ByteView received, tds::Bytes& reply) {
    if (ssl_ == nullptr) {
        return Step::Failed;
    }
    if (!received.empty() &&
        BIO_write(SSL_get_rbio(ssl_), received.data(), static_cast<int>(received.size())) <= 0) {
        Fail("TLS handshake");
        return Step::Failed;
    }
    const int rc = SSL_do_handshake(ssl_);
    const int reason = SSL_get_error(ssl_, rc);
    Drain(reply);  // also the alert that tells the client why, on failure
    if (rc == 1) {
        return Step::Done;
    }
    if (reason == SSL_ERROR_WANT_READ) {
        return Step::NeedMore;
    }
    Fail("TLS handshake");
    return Step::Failed;
}

// SSL_write_ex may write only part of plain, so it loops until every byte is taken, then drains
// all the records produced.
bool Session::Encrypt(tds::ByteView plain, tds::Bytes& records) {
    if (ssl_ == nullptr) {
        return false;
    }
    std::size_t done = 0;
    while (done < plain.size()) {
        std::size_t written = 0;
        if (SSL_write_ex(ssl_, plain.data() + done, plain.size() - done, &written) != 1) {
            Fail("TLS write");
            return false;
        }
        done += written;
    }
    return Drain(records);
}

// Appends all the plaintext the given records yield. A trailing partial record gives WANT_READ,
// which counts as success for what was decrypted so far. A close_notify from the client counts as
// failure.
bool Session::Decrypt(tds::ByteView records, tds::Bytes& plain) {
    if (ssl_ == nullptr) {
        return false;
    }
    if (!records.empty() &&
        BIO_write(SSL_get_rbio(ssl_), records.data(), static_cast<int>(records.size())) <= 0) {
        Fail("TLS read");
        return false;
    }
    std::array<std::uint8_t, 16 * 1024> buffer{};
    for (;;) {
        std::size_t n = 0;
        if (SSL_read_ex(ssl_, buffer.data(), buffer.size(), &n) == 1) {
            plain.insert(plain.end(), buffer.begin(), buffer.begin() + n);
            continue;
        }
        const int reason = SSL_get_error(ssl_, 0);
        if (reason == SSL_ERROR_WANT_READ) {
            return true;
        }
        Fail(reason == SSL_ERROR_ZERO_RETURN ? "the client ended TLS" : "TLS read");
        return false;
    }
}

}  // namespace catalog_server::tls
