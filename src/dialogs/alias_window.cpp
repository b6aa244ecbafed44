/*
 * Reads and writes one table's record in the aliases file, keyed by object id, catalog, schema and
 * the trimmed, shortened name. The dialog calls Open, then SetAlias or ClearAlias.
 */
#include "dialogs/alias_window.h"

#include "platform/core/text.h"

namespace quillon::dialogs {

std::string AliasTableName(std::string_view tableName) {
    // Trailing blanks go before the cut: a 25-character name padded with blanks keeps its first 20
    // characters.
    return CutToCharacters(TrimTrailingBlanks(tableName), 20);
}

AliasWindowLogic::~AliasWindowLogic() {
    if (opened_) {
        aliases_.Close();
    }
}

bool FetchAlias(settings::TablesAliasesFile& aliases, const AliasedTable& table) {
    aliases.ClearKey(settings::AliasKey::KeyFind);
    auto& record = aliases.buffer;
    record.OBJECTID = table.objectId;
    record.CATALOG = table.catalog;
    record.SCHEMA = table.schema;
    record.TABLENAME = AliasTableName(table.name);
    return aliases.Fetch(settings::AliasKey::KeyFind);
}

bool AliasWindowLogic::FetchTable() {
    return FetchAlias(aliases_, table_);
}

void AliasWindowLogic::Open() {
    if (!opened_) {
        opened_ = aliases_.Open();
    }
    // Cleared before the fetch, so a table without an alias, or a file that failed to open, shows
    // a blank entry.
    ALIASNAME.clear();
    if (opened_ && FetchTable()) {
        ALIASNAME = TrimTrailingBlanks(aliases_.buffer.ALIASNAME);
    }
}

std::string AliasWindowLogic::Title() const {
    std::string title(TrimTrailingBlanks(kAliasCaption));
    title += ": ";
    title += TrimTrailingBlanks(table_.name);
    return title;
}

void AliasWindowLogic::SetAlias() {
    result = 0;
    if (!opened_) {
        return;
    }
    auto& record = aliases_.buffer;
    // Fetching again loads the stored record into the buffer, so Update rewrites it with only the
    // alias changed.
    if (FetchTable()) {
        record.ALIASNAME = TrimTrailingBlanks(ALIASNAME);
        aliases_.Update(platform::store::Report::Yes);
    } else {
        aliases_.ClearRecord();
        record.OBJECTID = table_.objectId;
        record.CATALOG = table_.catalog;
        record.SCHEMA = table_.schema;
        record.TABLENAME = AliasTableName(table_.name);
        record.ALIASNAME = TrimTrailingBlanks(ALIASNAME);
        aliases_.Insert(platform::store::Report::Yes);
    }
    // Read from the buffer after Update or Insert.
    result = record.TA_ID;
}

void AliasWindowLogic::ClearAlias() {
    // A blank alias is stored, not deleted; the record stays.
    ALIASNAME.clear();
    SetAlias();
}

}  // namespace quillon::dialogs
