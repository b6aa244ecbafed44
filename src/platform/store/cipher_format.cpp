#include "platform/store/cipher_format.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace quillon::platform::store {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The major version of SQLCipher ("3.4.1", "4.5.6 community"); 0 for plain SQLite.
int CipherMajorVersion(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &raw, nullptr) != SQLITE_OK) {
        return 0;
    }
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) {
        return 0;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    return text ? std::atoi(text) : 0;
}

}  // namespace

int PinCipherFormat(sqlite3* db) {
    const int major = CipherMajorVersion(db);
    if (major == 0) {
        return SQLITE_ERROR;  // without SQLCipher the file would be written in the clear
    }
    // SQLCipher 4 and later know the whole format of 3 by its number. SQLCipher 3 has it as its
    // defaults, which a program can change for all connections; it is set here all the same.
    const char* pragmas = major >= 4 ? "PRAGMA cipher_compatibility = 3;"
                                     : "PRAGMA kdf_iter = 64000;"
                                       "PRAGMA cipher_page_size = 1024;"
                                       "PRAGMA cipher_use_hmac = ON;";
    return sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
}

}  // namespace quillon::platform::store
