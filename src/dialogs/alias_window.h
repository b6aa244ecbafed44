#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/data_files.h"

namespace quillon::dialogs {

inline constexpr std::string_view kAliasCaption = "Set table alias";

// The table whose alias is edited, as the catalog queries deliver it.
struct AliasedTable {
    std::int32_t objectId = 0;
    std::string name;
    std::string schema;
    std::string catalog;
};

// The table alias window without the window. The alias lives in the aliases file under the
// table's object id, catalog, schema and the first 20 characters of its name.
class AliasWindowLogic {
public:
    AliasWindowLogic(settings::TablesAliasesFile& aliases, AliasedTable table)
        : aliases_(aliases), table_(std::move(table)) {}
    AliasWindowLogic(const AliasWindowLogic&) = delete;
    AliasWindowLogic& operator=(const AliasWindowLogic&) = delete;
    ~AliasWindowLogic();  // closes the file if Open opened it

    // Opens the file and reads the table's alias into ALIASNAME (blank when it has none).
    void Open();
    // "Set table alias: Customers": the full name, however long.
    std::string Title() const;

    // "Set alias": stores ALIASNAME without trailing blanks in the table's record (inserted when
    // there is none, rewritten even when unchanged) and sets the result to its number.
    void SetAlias();
    // "Clear alias and exit": a blank alias, stored as "Set alias" stores it.
    void ClearAlias();

    std::string ALIASNAME;    // LOC:ALIASNAME, the entry
    std::int32_t result = 0;  // the record's number once stored; 0 otherwise

private:
    bool FetchTable();

    settings::TablesAliasesFile& aliases_;
    AliasedTable table_;
    bool opened_ = false;
};

// The first 20 characters of a table name, as the aliases file keeps it.
std::string AliasTableName(std::string_view tableName);

// Loads the table's alias record into the file's buffer by KeyFind; false when the table has
// none or the file is not open.
bool FetchAlias(settings::TablesAliasesFile& aliases, const AliasedTable& table);

}  // namespace quillon::dialogs
