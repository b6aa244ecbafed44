#pragma once

// The one format of the encrypted data files, on every build: SQLCipher 3's (AES-256-CBC,
// 1,024-byte pages, an HMAC-SHA1 on each page, keys by PBKDF2-HMAC-SHA1 with 64,000 iterations).
// SQLCipher 4 changed every one of these defaults, so a build linked against it would neither
// open the files of a SQLCipher 3 build nor write files that one could open, unless the format is
// named when a file is opened.

struct sqlite3;

namespace quillon::platform::store {

// Names the format on a connection whose key is set and whose file has not been read yet.
// Returns an SQLite result code; fails when the library has no SQLCipher.
int PinCipherFormat(sqlite3* db);

}  // namespace quillon::platform::store
