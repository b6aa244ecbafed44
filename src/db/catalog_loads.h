#pragma once

// The catalog loads of the main window, each in a fixed number of requests whatever the size of
// the database: the object list in one, each tree of a table in at most two. They give the rows
// of the questions in catalog_queries.h and relation_queries.h, which ask one question per
// table, constraint, index, key column or name (docs/catalog-queries.md says what each text
// relies on).
//
// Like those, each load empties its queue first and leaves it empty without an open connection
// and when the server refuses a text. Names are used without their trailing blanks and escaped
// where they are spliced into SQL; a blank schema leaves the schema out (every schema answers).

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/connection_context.h"
#include "db/records.h"

namespace quillon::db {

// A constraint of a table with the columns it covers: the key columns, in key order, of a
// primary key, a unique constraint or a foreign key (its referencing columns); none for a check
// constraint, which the constraints tree leaves out.
struct ConstraintWithColumns {
    ConstraintRow constraint;
    std::vector<ConstraintColumnRow> columns;
};

// One key column of an index and whether it is sorted descending.
struct IndexKey {
    IndexKeyRow key;
    bool descending = false;
};

// An index with its key columns in key order (included columns first, with key number 0).
struct IndexWithKeys {
    IndexRow index;
    std::vector<IndexKey> keys;
};

// Every table and view with catalog, schema, name, type ("TABLE" or "VIEW") and object id, in
// the order of the tables rowset: by type, schema and name. One request.
void LoadTablesAndViews(const ConnectionContext* context, std::vector<TableRow>& queue);

// The table's constraints in the server's order, each with its columns. Two requests.
void LoadConstraintTree(const ConnectionContext* context, std::string_view tableName,
                        std::string_view schema, std::vector<ConstraintWithColumns>& queue);

// The table's indexes other than primary keys and statistics, each with its key columns and
// their directions. Two requests.
void LoadIndexTree(const ConnectionContext* context, std::string_view tableName,
                   std::string_view schema, std::vector<IndexWithKeys>& queue);

// Every foreign-key relation of the table with every name resolved: first those in which it
// holds the foreign key, then those that refer to it. One request.
void LoadRelationsWithNames(const ConnectionContext* context, std::int32_t tableId,
                            std::vector<RelationRow>& queue);

}  // namespace quillon::db
