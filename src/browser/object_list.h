#pragma once

// The upper list of the main window: the tables and views, or the stored procedures, of the open
// database, with the aliases of the aliases file in the tables' row texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection_context.h"
#include "db/engine_yield.h"
#include "db/records.h"
#include "dialogs/alias_window.h"
#include "platform/core/queue.h"
#include "settings/data_files.h"

namespace quillon::browser {

// LOC:OBJECTTYPE, the kind of objects listed.
inline constexpr std::uint8_t kTablesAndViews = 1;
inline constexpr std::uint8_t kProcedures = 3;

// Icon numbers of ?LIST_OBJECTS.
inline constexpr std::uint8_t kTableIcon = 1;
inline constexpr std::uint8_t kViewIcon = 2;
inline constexpr std::uint8_t kProcedureIcon = 3;

// One row of ?LIST_OBJECTS, a record of the OBJECTS queue. Texts of 255 characters, PROC_DEF of
// 4096.
struct ObjectRow {
    std::string DESCRIPTION;     // the row text; the procedure's name
    std::uint8_t ICON = 0;       // kTableIcon, kViewIcon or kProcedureIcon
    std::int32_t OBJECT_ID = 0;  // the table's object id; 0 for a procedure
    std::string OBJECT_CATALOG;
    std::string OBJECT_SCHEMA;
    std::string OBJECT_NAME;
    std::string OBJECT_TYPE;  // "TABLE" or "VIEW" as the server says it; "SP"
    std::string PROC_DEF;     // the procedure's definition
    std::string OBJ_ALIAS;    // blank: the table has no alias
    // The schema the row shows and its typed name is qualified with: blank in the login's
    // default schema (SchemaToShow of sql_names.h).
    std::string SHOWN_SCHEMA;
    // What Enter types: the name as the server resolves it, with the keyword and alias the row
    // shows ("Orders AS o", "sales.Customers AS sc", "[Order.Archive]").
    std::string TYPED_TEXT;

    bool operator==(const ObjectRow&) const = default;
};

// "Orders AS o", "Orders o" when the keyword is blank, "Orders" when the alias is blank; no
// schema, catalog or brackets. Trailing blanks of all three never count.
std::string RowText(std::string_view name, std::string_view alias, std::string_view asClause);

// What separates a row's text from the schema it shows: "Customers AS sc · sales". It comes
// after the name and alias, so that typed letters still find the row by its name and the rows
// still sort by name.
inline constexpr std::string_view kSchemaMark = " \xC2\xB7 ";  // a middle dot, in UTF-8

// The row text of the list: RowText, then the schema to show after kSchemaMark when there is one.
std::string ListedText(std::string_view name, std::string_view alias, std::string_view asClause,
                       std::string_view shownSchema);

// Empties the queue and loads it for the kind: tables and views (other table types left out)
// with the aliases found in the aliases file, or procedures with their definitions; each row
// shows its schema when that is not the connection's default schema; sorted by name (rows of one
// name by their row text). Whether the aliases file is open is the caller's business: a closed file
// reads as no aliases. The selection is the caller's too.
void LoadObjectList(const db::ConnectionContext* context, std::uint8_t kind,
                    settings::TablesAliasesFile& aliases, std::string_view asClause,
                    Queue<ObjectRow>& objects, db::EngineYield& yield);

// LoadObjectList in two halves: what the server says, asked on the database worker's thread, and
// the rows made of it with the aliases file, on the window's.
struct ServerObjects {
    std::uint8_t kind = 0;
    std::string defaultSchema;  // the login's, asked when the connection opened
    std::vector<db::TableRow> tables;
    std::vector<db::ProcedureRow> procedures;
};
ServerObjects FetchObjects(const db::ConnectionContext* context, std::uint8_t kind);
void FillObjectList(ServerObjects fetched, settings::TablesAliasesFile& aliases,
                    std::string_view asClause, Queue<ObjectRow>& objects, db::EngineYield& yield);

// The alias action (Alt+A): the table whose alias the alias window edits, the object at the
// selected position; nothing while procedures are listed or no row is selected.
std::optional<dialogs::AliasedTable> AliasActionTable(std::uint8_t kind,
                                                      const Queue<ObjectRow>& objects,
                                                      int selected);

// After the alias window stored record `aliasId` for the row at `position`: reads that record
// and gives the row its alias and new row text, in place (the list is not sorted again). False,
// and the row unchanged, when the record or the row is not there.
bool ApplyAlias(settings::TablesAliasesFile& aliases, std::int32_t aliasId,
                std::string_view asClause, Queue<ObjectRow>& objects, int position);

}  // namespace quillon::browser
