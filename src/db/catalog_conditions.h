#pragma once

// Conditions that a one-row-at-a-time question and its bulk form share, so that both ask about
// exactly the same objects.

#include <string>
#include <string_view>

namespace quillon::db {

// " <keyword> <column>=N'<schema>'" when a schema is given, so that objects of the same name in
// other schemas stay out of the answer; nothing for a blank schema.
std::string SchemaCondition(std::string_view keyword, std::string_view column,
                            std::string_view schema);

// The constraints of the table: "TABLE_NAME=N'...' AND TABLE_SCHEMA=N'...'" over
// INFORMATION_SCHEMA.TABLE_CONSTRAINTS.
std::string TableConstraintsCondition(std::string_view tableName, std::string_view schema);

// The indexes of the table listed in the indexes tree, over "sysindexes idx, sysobjects obj":
// user tables only, no statistics, no text-and-image entry, no index named like a primary key.
std::string ListedIndexesCondition(std::string_view tableName, std::string_view schema);

}  // namespace quillon::db
