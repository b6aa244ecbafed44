// SQLCipher's crypto provider on Windows' own cryptography (CNG, bcrypt.dll), so the Windows
// build needs no crypto library of its own. It offers exactly what SQLCipher 3 files use:
// AES-256-CBC for the pages, HMAC-SHA1 for their check codes, PBKDF2-HMAC-SHA1 for the keys and
// the system's random numbers for salts and IVs. These are the algorithms and sizes of the
// OpenSSL provider of the Linux build, so both builds read and write the same files.
//
// SQLCipher picks its provider at compile time; the Windows build adds one branch to that
// choice (cmake/sqlcipher/add-cng-provider.cmake) that calls sqlcipher_cng_setup below when
// SQLCIPHER_CRYPTO_CNG is defined.

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

extern "C" {
#include "sqlcipher.h"  // the provider table of the SQLCipher version being built
}

namespace {

constexpr int kKeySize = 32;    // AES-256
constexpr int kBlockSize = 16;  // AES
constexpr int kIvSize = 16;     // one AES block
constexpr int kHmacSize = 20;   // SHA-1
constexpr std::string_view kCipherName = "aes-256-cbc";

struct AlgorithmCloser {
    void operator()(BCRYPT_ALG_HANDLE algorithm) const {
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};
struct HashDestroyer {
    void operator()(BCRYPT_HASH_HANDLE hash) const { BCryptDestroyHash(hash); }
};
struct KeyDestroyer {
    void operator()(BCRYPT_KEY_HANDLE key) const { BCryptDestroyKey(key); }
};
using Algorithm = std::unique_ptr<std::remove_pointer_t<BCRYPT_ALG_HANDLE>, AlgorithmCloser>;
using Hash = std::unique_ptr<std::remove_pointer_t<BCRYPT_HASH_HANDLE>, HashDestroyer>;
using Key = std::unique_ptr<std::remove_pointer_t<BCRYPT_KEY_HANDLE>, KeyDestroyer>;

bool Succeeded(NTSTATUS status) {
    return BCRYPT_SUCCESS(status);
}

// One per SQLCipher cipher context (a database has one for reading and one for writing): the
// algorithm handles, opened once and used for every page.
struct CngContext {
    Algorithm aesCbc;
    Algorithm hmacSha1;  // also the PRF of PBKDF2

    bool Open() {
        BCRYPT_ALG_HANDLE aes = nullptr;
        if (!Succeeded(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0))) {
            return false;
        }
        aesCbc.reset(aes);
        // sizeof counts the terminating NUL, which CNG expects in the property's size.
        if (!Succeeded(BCryptSetProperty(
                aes, BCRYPT_CHAINING_MODE,
                reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                sizeof(BCRYPT_CHAIN_MODE_CBC), 0))) {
            return false;
        }
        BCRYPT_ALG_HANDLE hmac = nullptr;
        if (!Succeeded(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA1_ALGORITHM, nullptr,
                                                   BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
            return false;
        }
        hmacSha1.reset(hmac);
        return true;
    }
};

CngContext& Context(void* ctx) {
    return *static_cast<CngContext*>(ctx);
}

int ToCode(bool ok) {
    return ok ? SQLITE_OK : SQLITE_ERROR;
}

int Activate(void*) {
    return SQLITE_OK;
}
int Deactivate(void*) {
    return SQLITE_OK;
}
const char* ProviderName(void*) {
    return "cng";
}
const char* ProviderVersion(void*) {
    return "bcrypt";
}

// CNG's generator seeds itself from the system; it takes no extra entropy.
int AddRandom(void*, void*, int) {
    return SQLITE_OK;
}

int Random(void*, void* buffer, int length) {
    return ToCode(
        Succeeded(BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(length),
                                  BCRYPT_USE_SYSTEM_PREFERRED_RNG)));
}

// HMAC-SHA1 over `in` followed by `in2` (SQLCipher passes the page, then its number).
int Hmac(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize,
         unsigned char* in2, int in2Size, unsigned char* out) {
    BCRYPT_HASH_HANDLE raw = nullptr;
    if (!Succeeded(BCryptCreateHash(Context(ctx).hmacSha1.get(), &raw, nullptr, 0, key,
                                    static_cast<ULONG>(keySize), 0))) {
        return SQLITE_ERROR;
    }
    const Hash hash(raw);
    const bool ok =
        Succeeded(BCryptHashData(raw, in, static_cast<ULONG>(inSize), 0)) &&
        (in2 == nullptr || Succeeded(BCryptHashData(raw, in2, static_cast<ULONG>(in2Size), 0))) &&
        Succeeded(BCryptFinishHash(raw, out, kHmacSize, 0));
    return ToCode(ok);
}

// PBKDF2 with HMAC-SHA1: the page key from the password (and the HMAC key from the page key).
int Kdf(void* ctx, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize,
        int iterations, int keySize, unsigned char* key) {
    return ToCode(Succeeded(BCryptDeriveKeyPBKDF2(
        Context(ctx).hmacSha1.get(), const_cast<PUCHAR>(pass), static_cast<ULONG>(passSize), salt,
        static_cast<ULONG>(saltSize), static_cast<ULONGLONG>(iterations), key,
        static_cast<ULONG>(keySize), 0)));
}

// AES-256-CBC without padding over one page; `mode` 1 encrypts, 0 decrypts.
int Cipher(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv,
           unsigned char* in, int inSize, unsigned char* out) {
    BCRYPT_KEY_HANDLE raw = nullptr;
    if (!Succeeded(BCryptGenerateSymmetricKey(Context(ctx).aesCbc.get(), &raw, nullptr, 0, key,
                                              static_cast<ULONG>(keySize), 0))) {
        return SQLITE_ERROR;
    }
    const Key handle(raw);
    // CNG leaves the last cipher block in the IV buffer; SQLCipher's IV is stored in the page
    // itself, so CNG works on a copy.
    std::array<unsigned char, kIvSize> chain{};
    std::memcpy(chain.data(), iv, chain.size());
    ULONG done = 0;
    const ULONG size = static_cast<ULONG>(inSize);
    const NTSTATUS status =
        mode == 1
            ? BCryptEncrypt(raw, in, size, nullptr, chain.data(), kIvSize, out, size, &done, 0)
            : BCryptDecrypt(raw, in, size, nullptr, chain.data(), kIvSize, out, size, &done, 0);
    return ToCode(Succeeded(status) && done == size);
}

int SetCipher(void*, const char* name) {
    return ToCode(name != nullptr && kCipherName == name);
}
const char* GetCipher(void*) {
    return kCipherName.data();
}
int KeySize(void*) {
    return kKeySize;
}
int IvSize(void*) {
    return kIvSize;
}
int BlockSize(void*) {
    return kBlockSize;
}
int HmacSize(void*) {
    return kHmacSize;
}

// The algorithms never change, so two contexts are always alike and a copy keeps its own
// handles.
int CopyContext(void*, void*) {
    return SQLITE_OK;
}
int CompareContexts(void*, void*) {
    return 1;
}

// SQLCipher owns the context through a plain pointer between these two calls.
int InitContext(void** ctx) {
    *ctx = nullptr;
    std::unique_ptr<CngContext> context;
    try {
        context = std::make_unique<CngContext>();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;  // nothing may be thrown into SQLCipher's C code
    }
    if (!context->Open()) {
        return SQLITE_ERROR;
    }
    *ctx = context.release();
    return SQLITE_OK;
}
int FreeContext(void** ctx) {
    std::unique_ptr<CngContext>(static_cast<CngContext*>(*ctx)).reset();
    *ctx = nullptr;
    return SQLITE_OK;
}

int FipsStatus(void*) {
    return 0;
}

}  // namespace

extern "C" int sqlcipher_cng_setup(sqlcipher_provider* p) {
    p->activate = Activate;
    p->deactivate = Deactivate;
    p->get_provider_name = ProviderName;
    p->add_random = AddRandom;
    p->random = Random;
    p->hmac = Hmac;
    p->kdf = Kdf;
    p->cipher = Cipher;
    p->set_cipher = SetCipher;
    p->get_cipher = GetCipher;
    p->get_key_sz = KeySize;
    p->get_iv_sz = IvSize;
    p->get_block_sz = BlockSize;
    p->get_hmac_sz = HmacSize;
    p->ctx_copy = CopyContext;
    p->ctx_cmp = CompareContexts;
    p->ctx_init = InitContext;
    p->ctx_free = FreeContext;
    p->fips_status = FipsStatus;
    p->get_provider_version = ProviderVersion;
    return SQLITE_OK;
}
