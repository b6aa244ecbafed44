#include "browser/object_list.h"

#include <vector>

#include "db/catalog_queries.h"
#include "platform/core/text.h"

namespace quillon::browser {

namespace {

constexpr std::size_t kTextLength = 255;

// The row text as the 255 characters of DESCRIPTION hold it.
std::string Description(std::string_view name, std::string_view alias, std::string_view asClause) {
    return std::string(
        TrimTrailingBlanks(CutToCharacters(RowText(name, alias, asClause), kTextLength)));
}

dialogs::AliasedTable AliasedTableOf(const ObjectRow& row) {
    return {row.OBJECT_ID, row.OBJECT_NAME, row.OBJECT_SCHEMA, row.OBJECT_CATALOG};
}

// The table's alias in the aliases file; blank when it has none.
std::string StoredAlias(settings::TablesAliasesFile& aliases, const ObjectRow& row) {
    if (!dialogs::FetchAlias(aliases, AliasedTableOf(row))) {
        return {};
    }
    return std::string(TrimTrailingBlanks(aliases.buffer.ALIASNAME));
}

void LoadTablesAndViews(const db::ConnectionContext* context, settings::TablesAliasesFile& aliases,
                        std::string_view asClause, Queue<ObjectRow>& objects,
                        db::EngineYield& yield) {
    std::vector<db::TableRow> tables;
    db::QueryTables(context, tables);
    for (const db::TableRow& table : tables) {
        yield.Yield();
        const std::string_view type = TrimTrailingBlanks(table.TABLE_TYPE);
        if (type != "TABLE" && type != "VIEW") {
            continue;  // system tables and views, synonyms and the like
        }
        ObjectRow row;
        row.DESCRIPTION = TrimTrailingBlanks(table.TABLE_NAME);
        row.ICON = type == "TABLE" ? kTableIcon : kViewIcon;
        row.OBJECT_CATALOG = table.TABLE_CATALOG;
        row.OBJECT_SCHEMA = table.TABLE_SCHEMA;
        row.OBJECT_NAME = table.TABLE_NAME;
        row.OBJECT_TYPE = table.TABLE_TYPE;
        row.OBJECT_ID = table.TABLE_ID;
        objects.Append(std::move(row));
    }
    for (int position = 1; position <= objects.Records(); ++position) {
        yield.Yield();
        ObjectRow row = *objects.Get(position);
        std::string alias = StoredAlias(aliases, row);
        if (!alias.empty()) {
            row.DESCRIPTION = Description(row.OBJECT_NAME, alias, asClause);
            row.OBJ_ALIAS = std::move(alias);
            objects.Put(position, std::move(row));
        }
    }
}

void LoadProcedures(const db::ConnectionContext* context, Queue<ObjectRow>& objects,
                    db::EngineYield& yield) {
    std::vector<db::ProcedureRow> procedures;
    db::QueryProcedures(context, procedures);
    for (db::ProcedureRow& procedure : procedures) {
        yield.Yield();
        ObjectRow row;
        row.ICON = kProcedureIcon;
        row.DESCRIPTION = procedure.PROCEDURE_NAME;
        row.OBJECT_NAME = procedure.PROCEDURE_NAME;
        row.OBJECT_TYPE = "SP";
        row.PROC_DEF = std::move(procedure.PROCEDURE_DEF);
        objects.Append(std::move(row));
    }
}

}  // namespace

std::string RowText(std::string_view name, std::string_view alias, std::string_view asClause) {
    std::string text(TrimTrailingBlanks(name));
    alias = TrimTrailingBlanks(alias);
    if (alias.empty()) {
        return text;
    }
    asClause = TrimTrailingBlanks(asClause);
    if (!asClause.empty()) {
        text += ' ';
        text += asClause;
    }
    text += ' ';
    text += alias;
    return text;
}

void LoadObjectList(const db::ConnectionContext* context, std::uint8_t kind,
                    settings::TablesAliasesFile& aliases, std::string_view asClause,
                    Queue<ObjectRow>& objects, db::EngineYield& yield) {
    objects.Free();
    if (kind == kTablesAndViews) {
        LoadTablesAndViews(context, aliases, asClause, objects, yield);
    } else if (kind == kProcedures) {
        LoadProcedures(context, objects, yield);
    }
    objects.SortBy(&ObjectRow::DESCRIPTION);
}

std::optional<dialogs::AliasedTable> AliasActionTable(std::uint8_t kind,
                                                      const Queue<ObjectRow>& objects,
                                                      int selected) {
    const ObjectRow* row = objects.At(selected);
    if (kind != kTablesAndViews || row == nullptr) {
        return std::nullopt;
    }
    return AliasedTableOf(*row);
}

bool ApplyAlias(settings::TablesAliasesFile& aliases, std::int32_t aliasId,
                std::string_view asClause, Queue<ObjectRow>& objects, int position) {
    std::optional<ObjectRow> row = objects.Get(position);
    if (aliasId == 0 || !row) {
        return false;
    }
    aliases.ClearKey(settings::AliasKey::KeyPrimary);
    aliases.buffer.TA_ID = aliasId;
    if (!aliases.Fetch(settings::AliasKey::KeyPrimary)) {
        return false;
    }
    row->OBJ_ALIAS = TrimTrailingBlanks(aliases.buffer.ALIASNAME);
    row->DESCRIPTION = Description(row->OBJECT_NAME, row->OBJ_ALIAS, asClause);
    return objects.Put(position, std::move(*row));
}

}  // namespace quillon::browser
