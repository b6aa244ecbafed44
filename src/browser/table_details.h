#pragma once

// The details of the current table or view below the object list: its fields, and its
// constraints, indexes and relations as trees, one kind shown at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/object_list.h"
#include "db/connection_context.h"
#include "db/engine_yield.h"
#include "db/records.h"
#include "platform/core/queue.h"

namespace quillon::browser {

// A record of TABLE_COLUMNS, the fields list. Texts of 255 characters.
struct ColumnDetailRow {
    std::string NAME;
    std::string TYPE;  // "varchar(50)", "int"
    std::int32_t ORDINAL_POSITION = 0;
    std::string TABLE;
    std::string OWNER;  // the schema

    bool operator==(const ColumnDetailRow&) const = default;
};

// Records of the trees. LEVEL: the absolute value is the depth (1 = top); negative hides the rows
// below (closed), positive shows them (open).
struct ConstraintDetailRow {
    std::string NAME;
    std::uint8_t ICON = 0;
    std::int32_t LEVEL = 0;

    bool operator==(const ConstraintDetailRow&) const = default;
};

struct IndexDetailRow {
    std::string DESCRIPTION;
    std::uint8_t ICON = 0;
    std::int32_t LEVEL = 0;
    std::int32_t TABLE_ID = 0;
    std::int32_t INDEX_ID = 0;
    std::int32_t KEYNO = 0;  // 0 on the index's own row

    bool operator==(const IndexDetailRow&) const = default;
};

struct RelationDetailRow {
    std::string DESCRIPTION;
    std::int32_t ICON = 0;
    std::int32_t LEVEL = 0;

    bool operator==(const RelationDetailRow&) const = default;
};

// Icon numbers of the trees.
namespace constraint_icon {
inline constexpr std::uint8_t kPrimaryKey = 1;
inline constexpr std::uint8_t kUnique = 2;
inline constexpr std::uint8_t kForeignKey = 3;
inline constexpr std::uint8_t kColumn = 5;
}  // namespace constraint_icon
namespace index_icon {
inline constexpr std::uint8_t kIndex = 1;
inline constexpr std::uint8_t kKeyColumn = 2;
}  // namespace index_icon
namespace relation_icon {
inline constexpr std::int32_t kReferencedTable = 1;
inline constexpr std::int32_t kReferencingTable = 2;
inline constexpr std::int32_t kForeignKey = 3;
inline constexpr std::int32_t kColumnPair = 4;
}  // namespace relation_icon

// The four detail queues the main window shows.
struct DetailQueues {
    Queue<ColumnDetailRow> TABLE_COLUMNS;
    Queue<ConstraintDetailRow> CONSTRAINTS;
    Queue<IndexDetailRow> TABLE_INDEXES;
    Queue<RelationDetailRow> TABLE_RELAT;
    // The relations TABLE_RELAT shows, one a table row, in its order: what a join is typed from.
    std::vector<db::RelationRow> RELATIONS;

    void Free();
};

// The loaders empty their queue first and yield before each record they take. Without a
// connection, or when the server refuses, the queue stays empty. Tables of the same name in
// other schemas stay out when `schema` is given.

// The fields in column order, with the length in the type text of the character types.
void LoadTableColumns(const db::ConnectionContext* context, std::string_view tableName,
                      std::string_view schema, Queue<ColumnDetailRow>& queue,
                      db::EngineYield& yield);
// Primary, unique and foreign keys (check constraints left out), closed, each with its columns.
void LoadConstraints(const db::ConnectionContext* context, std::string_view tableName,
                     std::string_view schema, Queue<ConstraintDetailRow>& queue,
                     db::EngineYield& yield);
// Indexes other than the primary key, closed, each with its key columns in key order.
void LoadIndexes(const db::ConnectionContext* context, std::string_view tableName,
                 std::string_view schema, Queue<IndexDetailRow>& queue, db::EngineYield& yield);
// Per relation: the other table, below it the key row (closed too), below that the column pairs.
// `relations` gets the relations themselves, in the tree's order.
void LoadRelations(const db::ConnectionContext* context, std::int32_t tableId,
                   Queue<RelationDetailRow>& queue, std::vector<db::RelationRow>& relations,
                   db::EngineYield& yield);

// LOC:TABLEOBJECTS, the detail kind shown.
inline constexpr std::uint8_t kFieldsDetail = 1;
inline constexpr std::uint8_t kConstraintsDetail = 2;
inline constexpr std::uint8_t kIndexesDetail = 3;
inline constexpr std::uint8_t kRelationsDetail = 4;

// The pages of ?SHEETCONTENT, by their control labels.
inline constexpr std::string_view kFieldsPage = "?TABTF";
inline constexpr std::string_view kConstraintsPage = "?TABTC";
inline constexpr std::string_view kIndexesPage = "?TABTI";
inline constexpr std::string_view kRelationsPage = "?TABTR";
inline constexpr std::string_view kDefinitionPage = "?TABSP";

// The detail switch: loads the tree of the detail kind for the current object (the fields are
// loaded by the new selection, not here) and returns the page to show; the window then gives
// ?LIST_OBJECTS the focus. Without a current object the tree is emptied. An unknown kind loads
// nothing and returns no page.
std::string_view SwitchDetails(const db::ConnectionContext* context, std::uint8_t detailKind,
                               const ObjectRow* current, DetailQueues& details,
                               db::EngineYield& yield);

}  // namespace quillon::browser
