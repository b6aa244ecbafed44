/*
 * Loads the detail lists of the current table from the server catalog and lays out the
 * constraints, indexes and relations as trees of rows, each with an icon and a signed level. Each
 * loader empties its queue, fetches the records through the db layer and yields to the engine
 * before each record it appends. LoadRelations also fills the relations vector in the same order
 * as the tree's top-level rows, which lets a tree row be mapped back to its relation when a join
 * is typed. SwitchDetails runs the loader for the detail kind shown and returns that kind's page
 * label.
 */
#include "browser/table_details.h"

#include <array>
#include <vector>

#include "db/catalog_loads.h"
#include "db/catalog_queries.h"
#include "platform/core/text.h"

namespace quillon::browser {

namespace {

// The length of the text fields that composed descriptions are cut to.
constexpr std::size_t kTextLength = 255;
// Negative levels mark closed rows: top-level and second-level parents start collapsed, while the
// leaf rows at levels 2 and 3 are positive.
constexpr std::int32_t kClosedTop = -1;
constexpr std::int32_t kClosedSecond = -2;
constexpr std::int32_t kSecond = 2;
constexpr std::int32_t kThird = 3;

// A composed text as a field of 255 characters holds it.
std::string FieldText(const std::string& text) {
    // Applied to texts built by concatenation, which can grow longer than the field.
    return CutToCharacters(text, kTextLength);
}

// The character types whose length the fields list shows.
bool ShowsLength(std::string_view dataType) {
    constexpr std::array<std::string_view, 4> kTypes = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR"};
    // Trailing blanks and case are ignored, so "nvarchar" matches; other types, such as int, get
    // no length.
    dataType = TrimTrailingBlanks(dataType);
    for (const std::string_view type : kTypes) {
        if (EqualsIgnoringCase(dataType, type)) {
            return true;
        }
    }
    return false;
}

// The icon of a constraint's row; 0 for the kinds the tree leaves out (check constraints).
std::uint8_t ConstraintIcon(std::string_view type) {
    // Compared exactly after trailing blanks are trimmed; any other type, check constraints
    // included, gives 0.
    type = TrimTrailingBlanks(type);
    if (type == "PRIMARY KEY") {
        return constraint_icon::kPrimaryKey;
    }
    if (type == "UNIQUE") {
        return constraint_icon::kUnique;
    }
    if (type == "FOREIGN KEY") {
        return constraint_icon::kForeignKey;
    }
    return 0;
}

void AppendRelation(const db::RelationRow& relation, Queue<RelationDetailRow>& queue) {
    const bool holdsKey = relation.RELATTYPE == db::RelationRow::kHoldsForeignKey;
    // Each relation gets exactly one top-level row, naming the table on the other side and marked
    // as referenced when this table holds the key. Below it the key row shows the referenced side
    // first, with "<<->" when this table holds the key and "<->>" when it is referenced.
    queue.Append({holdsKey ? relation.RTABLENAME : relation.FTABLENAME,
                  holdsKey ? relation_icon::kReferencedTable : relation_icon::kReferencingTable,
                  kClosedTop});
    // The referenced side first, whichever side this table is on.
    queue.Append({FieldText(relation.RTABLENAME + "." + relation.RKEYNAME +
                            (holdsKey ? " <<-> " : " <->> ") + relation.FTABLENAME + "." +
                            relation.FKEYNAME),
                  relation_icon::kForeignKey, kClosedSecond});
    // Only slots with a foreign column name get a pair row; the blank slots past the key are
    // skipped.
    for (std::size_t i = 0; i < db::RelationRow::kSlots; ++i) {
        if (!TrimTrailingBlanks(relation.FNAME[i]).empty()) {
            queue.Append({FieldText(relation.RNAME[i] + " - " + relation.FNAME[i]),
                          relation_icon::kColumnPair, kThird});
        }
    }
}

}  // namespace

void DetailQueues::Free() {
    TABLE_COLUMNS.Free();
    CONSTRAINTS.Free();
    TABLE_INDEXES.Free();
    TABLE_RELAT.Free();
    // RELATIONS is cleared along with the queues so that the relations tree and the relations it
    // maps onto stay in step.
    RELATIONS.clear();
}

void LoadTableColumns(const db::ConnectionContext* context, std::string_view tableName,
                      std::string_view schema, Queue<ColumnDetailRow>& queue,
                      db::EngineYield& yield) {
    // Emptied first, so a failed query leaves an empty list rather than the previous table's
    // fields.
    queue.Free();
    std::vector<db::ColumnRow> columns;
    db::QueryColumns(context, tableName, schema, columns);
    for (const db::ColumnRow& column : columns) {
        yield.Yield();
        ColumnDetailRow row{column.COLUMN_NAME, column.DATA_TYPE, column.ORDINAL_POSITION,
                            column.TABLE_NAME, column.TABLE_SCHEMA};
        if (ShowsLength(column.DATA_TYPE)) {
            // Example: varchar with a maximum length of 50 gives "varchar(50)", cut to the field
            // length.
            row.TYPE =
                FieldText(row.TYPE + "(" + std::to_string(column.CHARACTER_MAXIMUM_LENGTH) + ")");
        }
        queue.Append(std::move(row));
    }
}

void LoadConstraints(const db::ConnectionContext* context, std::string_view tableName,
                     std::string_view schema, Queue<ConstraintDetailRow>& queue,
                     db::EngineYield& yield) {
    queue.Free();
    std::vector<db::ConstraintWithColumns> constraints;
    db::LoadConstraintTree(context, tableName, schema, constraints);
    for (const db::ConstraintWithColumns& entry : constraints) {
        yield.Yield();
        const db::ConstraintRow& constraint = entry.constraint;
        const std::uint8_t icon = ConstraintIcon(constraint.CONSTRAINT_TYPE);
        // A skipped kind leaves out its column rows too, because the continue comes before them.
        if (icon == 0) {
            continue;
        }
        queue.Append(
            {FieldText(constraint.CONSTRAINT_NAME + " (" + constraint.CONSTRAINT_TYPE + ")"), icon,
             kClosedTop});
        for (const db::ConstraintColumnRow& column : entry.columns) {
            yield.Yield();
            queue.Append({column.COLUMN_NAME, constraint_icon::kColumn, kSecond});
        }
    }
}

void LoadIndexes(const db::ConnectionContext* context, std::string_view tableName,
                 std::string_view schema, Queue<IndexDetailRow>& queue, db::EngineYield& yield) {
    queue.Free();
    std::vector<db::IndexWithKeys> indexes;
    db::LoadIndexTree(context, tableName, schema, indexes);
    for (const db::IndexWithKeys& entry : indexes) {
        yield.Yield();
        const db::IndexRow& index = entry.index;
        // The index's own row carries KEYNO 0; the key rows below it carry the same table and
        // index ids along with their key number.
        queue.Append({index.NAME, index_icon::kIndex, kClosedTop, index.ID, index.INDID, 0});
        for (const db::IndexKey& key : entry.keys) {
            yield.Yield();
            std::string description = key.key.NAME;
            if (key.descending) {
                // A descending key gets a suffix, and the result is cut to the field length.
                description = FieldText(description + " (DESCENDING)");
            }
            queue.Append({std::move(description), index_icon::kKeyColumn, kSecond, index.ID,
                          index.INDID, key.key.KEYNO});
        }
    }
}

void LoadRelations(const db::ConnectionContext* context, std::int32_t tableId,
                   Queue<RelationDetailRow>& queue, std::vector<db::RelationRow>& relations,
                   db::EngineYield& yield) {
    queue.Free();
    // Fills the relations vector, and the loop then appends one tree group per entry in the same
    // order.
    db::LoadRelationsWithNames(context, tableId, relations);
    for (const db::RelationRow& relation : relations) {
        yield.Yield();
        AppendRelation(relation, queue);
    }
}

std::string_view SwitchDetails(const db::ConnectionContext* context, std::uint8_t detailKind,
                               const ObjectRow* current, DetailQueues& details,
                               db::EngineYield& yield) {
    // Without a current object there is nothing to ask the server about.
    const db::ConnectionContext* asked = current != nullptr ? context : nullptr;
    // Used with a null context when there is no current object, so each loader still runs and
    // empties its queue.
    const ObjectRow none;
    const ObjectRow& object = current != nullptr ? *current : none;
    switch (detailKind) {
        case kFieldsDetail:
            // The fields are loaded on a new selection, so this kind only returns its page.
            return kFieldsPage;
        case kConstraintsDetail:
            LoadConstraints(asked, object.OBJECT_NAME, object.OBJECT_SCHEMA, details.CONSTRAINTS,
                            yield);
            return kConstraintsPage;
        case kIndexesDetail:
            LoadIndexes(asked, object.OBJECT_NAME, object.OBJECT_SCHEMA, details.TABLE_INDEXES,
                        yield);
            return kIndexesPage;
        case kRelationsDetail:
            LoadRelations(asked, object.OBJECT_ID, details.TABLE_RELAT, details.RELATIONS, yield);
            return kRelationsPage;
        default:
            // An unknown kind loads nothing and returns an empty page label.
            return {};
    }
}

}  // namespace quillon::browser
