#pragma once

// The user's tables and views as a session queries them: each is an empty SQLite table of the
// same columns, made in the session's temporary schema when a query first names it, so that a
// SELECT over them answers with SQL Server's columns and no rows.

#include <optional>
#include <string>
#include <vector>

#include "model.h"

namespace catalog_server {

// The table or view that [db.][schema.]name names in db, resolved as for a login whose default
// schema is dbo; null when it names none.
const TableDef* FindUserTable(const Database& db, const std::vector<std::string>& parts);

// The name of its stand-in table, apart from the catalog's own store tables.
std::string UserTableStoreName(const Database& db, const TableDef& table);

// CREATE TEMP TABLE for the stand-in: the columns a SELECT * shows (HIDDEN ones left out), typed
// so that the session describes them as it describes catalog columns.
std::string UserTableDefinition(const Database& db, const TableDef& table);

}  // namespace catalog_server
