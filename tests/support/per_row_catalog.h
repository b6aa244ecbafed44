#pragma once

// The catalog loads built the way the main window once built them, one question per table,
// constraint, index, key column and name (db/catalog_queries.h, db/relation_queries.h): the
// reference that the loads of db/catalog_loads.h are compared with, and the slow side of the
// catalog benchmark.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/catalog_loads.h"
#include "db/catalog_queries.h"
#include "db/relation_queries.h"
#include "platform/core/text.h"

namespace quillon::testing::per_row {

// The tables rowset and one object_id request per object; tables and views kept.
inline void LoadTablesAndViews(const db::ConnectionContext* context,
                               std::vector<db::TableRow>& queue) {
    db::QueryTables(context, queue);
    // The views SQL Server ships live in the two schemas no user object can be created in.
    std::erase_if(queue, [](const db::TableRow& table) {
        const std::string_view type = TrimTrailingBlanks(table.TABLE_TYPE);
        const std::string_view schema = TrimTrailingBlanks(table.TABLE_SCHEMA);
        return (type != "TABLE" && type != "VIEW") ||
               (type == "VIEW" && (schema == "sys" || schema == "INFORMATION_SCHEMA"));
    });
}

// The constraints, then the columns of each primary key, unique constraint and foreign key.
inline void LoadConstraintTree(const db::ConnectionContext* context, std::string_view tableName,
                               std::string_view schema,
                               std::vector<db::ConstraintWithColumns>& queue) {
    queue.clear();
    std::vector<db::ConstraintRow> constraints;
    db::QueryTableConstraints(context, tableName, schema, constraints);
    for (db::ConstraintRow& constraint : constraints) {
        db::ConstraintWithColumns entry{std::move(constraint), {}};
        const std::string_view type = entry.constraint.CONSTRAINT_TYPE;
        if (type == "PRIMARY KEY" || type == "UNIQUE" || type == "FOREIGN KEY") {
            db::QueryConstraintColumns(context, entry.constraint.CONSTRAINT_NAME, schema,
                                       entry.columns);
        }
        queue.push_back(std::move(entry));
    }
}

// The indexes, then the keys of each, then the direction of each key.
inline void LoadIndexTree(const db::ConnectionContext* context, std::string_view tableName,
                          std::string_view schema, std::vector<db::IndexWithKeys>& queue) {
    queue.clear();
    std::vector<db::IndexRow> indexes;
    db::QueryIndexes(context, tableName, schema, indexes);
    for (db::IndexRow& index : indexes) {
        db::IndexWithKeys entry{std::move(index), {}};
        std::vector<db::IndexKeyRow> keys;
        db::QueryIndexKeys(context, entry.index.ID, entry.index.INDID, keys);
        for (db::IndexKeyRow& key : keys) {
            const bool descending =
                db::IsKeyDescending(context, entry.index.ID, entry.index.INDID, key.KEYNO);
            entry.keys.push_back({std::move(key), descending});
        }
        queue.push_back(std::move(entry));
    }
}

// Two sysreferences requests and 36 name lookups per relation.
inline void LoadRelationsWithNames(const db::ConnectionContext* context, std::int32_t tableId,
                                   std::vector<db::RelationRow>& queue) {
    db::QueryRelations(context, tableId, queue);
}

}  // namespace quillon::testing::per_row
