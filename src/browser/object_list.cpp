/*
 * Builds the rows of the object list from what the server reports: tables and views with aliases
 * from the aliases file, or stored procedures with their definitions. FetchObjects asks the
 * server, and FillObjectList makes rows of the answer in a queue of its own, sorts it and puts it
 * in place of the shown queue in one step; LoadObjectList runs both together. Label gives each row
 * its list text and its typed text from the name, alias, keyword and shown schema. ApplyAlias
 * later changes one row in place once its alias has been stored.
 */
#include "browser/object_list.h"

#include <unordered_map>
#include <vector>

#include "browser/sql_names.h"
#include "db/catalog_loads.h"
#include "db/catalog_queries.h"
#include "platform/core/text.h"
#include "platform/core/unicode_rules.h"

namespace quillon::browser {

namespace {

// Label cuts the listed text to this many characters, then drops any trailing blanks left at the
// cut.
constexpr std::size_t kTextLength = 255;

// The row text as the 255 characters of DESCRIPTION hold it, and what Enter types.
void Label(ObjectRow& row, std::string_view alias, std::string_view asClause) {
    row.DESCRIPTION = TrimTrailingBlanks(CutToCharacters(
        ListedText(row.OBJECT_NAME, alias, asClause, row.SHOWN_SCHEMA), kTextLength));
    row.TYPED_TEXT = TypedObjectText(row.SHOWN_SCHEMA, row.OBJECT_NAME, alias, asClause);
}

std::string_view DefaultSchema(const db::ConnectionContext* context) {
    // Without a connection context the default schema is empty.
    return context != nullptr ? std::string_view(context->defaultSchema) : std::string_view();
}

dialogs::AliasedTable AliasedTableOf(const ObjectRow& row) {
    return {row.OBJECT_ID, row.OBJECT_NAME, row.OBJECT_SCHEMA, row.OBJECT_CATALOG};
}

// A key of the aliases file's find key (object id, catalog, schema and the first 20 characters
// of the name), spelled so that equal texts are the keys the file takes for equal: trailing
// blanks dropped, letter case ignored in every script, as the file's keys ignore it.
std::string AliasKeyText(std::int32_t objectId, std::string_view catalog, std::string_view schema,
                         std::string_view tableName) {
    const std::string name = dialogs::AliasTableName(tableName);
    // The parts are joined with the 0x1F separator so that their borders stay apart: id 7 with
    // catalog "DB  " and schema "dbo " gives "7", the separator, the folded "DB", the separator,
    // the folded "dbo", and then the name likewise.
    std::string key = std::to_string(objectId);
    for (const std::string_view part :
         {TrimTrailingBlanks(catalog), TrimTrailingBlanks(schema), TrimTrailingBlanks(name)}) {
        key += '\x1f';
        key += FoldCase(part);
    }
    return key;
}

// Every alias of the file in one pass, by its key; of records with the same key the first
// (lowest record number) counts, as a keyed fetch finds it.
std::unordered_map<std::string, std::string> StoredAliases(settings::TablesAliasesFile& aliases) {
    std::unordered_map<std::string, std::string> found;
    for (const settings::AliasRecord& record : aliases.Browse(settings::AliasKey::KeyPrimary)) {
        // emplace leaves a key already present alone, so a later record with the same key never
        // replaces the first one browsed.
        found.emplace(
            AliasKeyText(record.OBJECTID, record.CATALOG, record.SCHEMA, record.TABLENAME),
            TrimTrailingBlanks(record.ALIASNAME));
    }
    return found;
}

void LoadTablesAndViews(const std::vector<db::TableRow>& tables, std::string_view defaultSchema,
                        settings::TablesAliasesFile& aliases, std::string_view asClause,
                        Queue<ObjectRow>& objects, db::EngineYield& yield) {
    const std::unordered_map<std::string, std::string> stored =
        tables.empty() ? std::unordered_map<std::string, std::string>() : StoredAliases(aliases);
    for (const db::TableRow& table : tables) {
        yield.Yield();
        const std::string_view type = TrimTrailingBlanks(table.TABLE_TYPE);
        // The type is compared after its trailing blanks are dropped, with its letter case as the
        // server gives it.
        if (type != "TABLE" && type != "VIEW") {
            continue;  // system tables, synonyms and the like
        }
        ObjectRow row;
        row.ICON = type == "TABLE" ? kTableIcon : kViewIcon;
        row.OBJECT_CATALOG = table.TABLE_CATALOG;
        row.OBJECT_SCHEMA = table.TABLE_SCHEMA;
        row.OBJECT_NAME = table.TABLE_NAME;
        row.OBJECT_TYPE = table.TABLE_TYPE;
        row.OBJECT_ID = table.TABLE_ID;
        row.SHOWN_SCHEMA = SchemaToShow(table.TABLE_SCHEMA, defaultSchema);
        const auto alias = stored.find(AliasKeyText(table.TABLE_ID, table.TABLE_CATALOG,
                                                    table.TABLE_SCHEMA, table.TABLE_NAME));
        // An alias record with a blank name leaves OBJ_ALIAS empty, so the row shows only its
        // name.
        if (alias != stored.end() && !alias->second.empty()) {
            row.OBJ_ALIAS = alias->second;
        }
        Label(row, row.OBJ_ALIAS, asClause);
        objects.Append(std::move(row));
    }
}

void LoadProcedures(std::vector<db::ProcedureRow>& procedures, std::string_view defaultSchema,
                    Queue<ObjectRow>& objects, db::EngineYield& yield) {
    for (db::ProcedureRow& procedure : procedures) {
        yield.Yield();
        ObjectRow row;
        row.ICON = kProcedureIcon;
        row.OBJECT_SCHEMA = procedure.PROCEDURE_SCHEMA;
        row.OBJECT_NAME = procedure.PROCEDURE_NAME;
        row.OBJECT_TYPE = "SP";
        row.PROC_DEF = std::move(procedure.PROCEDURE_DEF);
        row.SHOWN_SCHEMA = SchemaToShow(procedure.PROCEDURE_SCHEMA, defaultSchema);
        // Procedures take no alias and no keyword, so their row text is the name plus any shown
        // schema.
        Label(row, "", "");
        objects.Append(std::move(row));
    }
}

}  // namespace

std::string ListedText(std::string_view name, std::string_view alias, std::string_view asClause,
                       std::string_view shownSchema) {
    std::string text = RowText(name, alias, asClause);
    shownSchema = TrimTrailingBlanks(shownSchema);
    if (!shownSchema.empty()) {
        // For example "Customers AS sc" with shown schema "sales" gives "Customers AS sc · sales";
        // an empty shown schema adds nothing.
        text += kSchemaMark;
        text += shownSchema;
    }
    return text;
}

std::string RowText(std::string_view name, std::string_view alias, std::string_view asClause) {
    std::string text(TrimTrailingBlanks(name));
    alias = TrimTrailingBlanks(alias);
    // Without an alias the keyword is dropped too: ("Orders", "", "AS") gives "Orders", while
    // ("Orders", "o", "") gives "Orders o".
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
    FillObjectList(FetchObjects(context, kind), aliases, asClause, objects, yield);
}

ServerObjects FetchObjects(const db::ConnectionContext* context, std::uint8_t kind) {
    ServerObjects fetched;
    fetched.kind = kind;
    fetched.defaultSchema = DefaultSchema(context);
    // Any other kind fetches nothing, so FillObjectList then leaves the list empty.
    if (kind == kTablesAndViews) {
        db::LoadTablesAndViews(context, fetched.tables);
    } else if (kind == kProcedures) {
        db::QueryProcedures(context, fetched.procedures);
    }
    return fetched;
}

void FillObjectList(ServerObjects fetched, settings::TablesAliasesFile& aliases,
                    std::string_view asClause, Queue<ObjectRow>& objects, db::EngineYield& yield) {
    // Made apart and taken at once: a list showing the queue is reset once, not per row.
    Queue<ObjectRow> rows;
    if (fetched.kind == kTablesAndViews) {
        LoadTablesAndViews(fetched.tables, fetched.defaultSchema, aliases, asClause, rows, yield);
    } else if (fetched.kind == kProcedures) {
        LoadProcedures(fetched.procedures, fetched.defaultSchema, rows, yield);
    }
    // By name, whatever follows it in the row; the row text orders rows of one name.
    rows.SortBy(&ObjectRow::DESCRIPTION);
    rows.SortBy(&ObjectRow::OBJECT_NAME);
    objects.Replace(std::move(rows));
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
    // An aliasId of 0 or a position with no row changes nothing and gives false.
    if (aliasId == 0 || !row) {
        return false;
    }
    // The key fields are cleared and only TA_ID is set, so the primary-key fetch looks the record
    // up by that id alone.
    aliases.ClearKey(settings::AliasKey::KeyPrimary);
    aliases.buffer.TA_ID = aliasId;
    if (!aliases.Fetch(settings::AliasKey::KeyPrimary)) {
        return false;
    }
    row->OBJ_ALIAS = TrimTrailingBlanks(aliases.buffer.ALIASNAME);
    Label(*row, row->OBJ_ALIAS, asClause);
    // The changed copy is written back at the same position, so the list keeps its order.
    return objects.Put(position, std::move(*row));
}

}  // namespace quillon::browser
