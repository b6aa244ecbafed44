#pragma once

// What every catalog connection needs before it runs a query: the case-insensitive collation
// MSSQL, SQL Server's LIKE, and the catalog functions (object_id, object_name, ...).

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace catalog_server {

struct Database;

// Per-connection values the functions answer (db_name(), @@spid).
struct SessionInfo {
    const Database* database = nullptr;
    int spid = 51;
};

// SQLite's error text for a zero divisor; the session answers it as error 8134.
inline constexpr const char* kDivideByZero = "catalog-server: divide by zero";

// True for a function a query may call (lower-case name): T-SQL built-ins, ours or SQLite's
// where they mean the same. Anything else answers error 195, as SQL Server would; SQLite's own
// functions (randomblob, printf, ...) must not be reachable from the wire.
bool IsTsqlFunction(std::string_view lowerName);

// Registers collation MSSQL; enough for building a store.
bool RegisterCollation(sqlite3* db);

// Registers the collation and every T-SQL function; info must outlive the connection.
bool RegisterFunctions(sqlite3* db, const SessionInfo* info);

}  // namespace catalog_server
