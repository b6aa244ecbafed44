#include "db/catalog_loads.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "db/catalog_conditions.h"
#include "db/catalog_queries.h"
#include "db/run_query.h"
#include "db/sql_text.h"

namespace quillon::db {

namespace {

// A key column of the bulk index question, with the index it belongs to.
struct IndexKeyLine {
    std::int32_t ID = 0;
    std::int32_t INDID = 0;
    std::string NAME;
    std::int32_t KEYNO = 0;
    std::int32_t DESCENDING = 0;  // INDEXKEY_PROPERTY(...,'IsDescending'): 1, 0 or null

    static std::span<const RecordField<IndexKeyLine>> Fields() {
        using Field = RecordField<IndexKeyLine>;
        static const Field fields[] = {
            {"ID", [](IndexKeyLine& r, std::size_t) -> FieldTarget { return &r.ID; }},
            {"INDID", [](IndexKeyLine& r, std::size_t) -> FieldTarget { return &r.INDID; }},
            {"NAME", [](IndexKeyLine& r, std::size_t) -> FieldTarget { return &r.NAME; }, 255},
            {"KEYNO", [](IndexKeyLine& r, std::size_t) -> FieldTarget { return &r.KEYNO; }},
            {"DESCENDING",
             [](IndexKeyLine& r, std::size_t) -> FieldTarget { return &r.DESCENDING; }},
        };
        return fields;
    }
};

bool IsKeyConstraint(const ConstraintRow& constraint) {
    const std::string_view type = constraint.CONSTRAINT_TYPE;
    return type == "PRIMARY KEY" || type == "UNIQUE" || type == "FOREIGN KEY";
}

// The names of one side of sysreferences r: "COL_NAME(r.fkeyid,r.fkey1) AS FNAME1,...".
std::string ColumnNames(std::string_view table, std::string_view keys, std::string_view label) {
    std::string text;
    for (std::size_t slot = 1; slot <= RelationRow::kSlots; ++slot) {
        const std::string n = std::to_string(slot);
        text += ",COL_NAME(r." + std::string(table) + ",r." + std::string(keys) + n + ") AS " +
                std::string(label) + n;
    }
    return text;
}

// One direction of the relations question: the sysreferences rows where `column` is the table,
// with the names the per-row lookups would find (object_name, the index's row of sysindexes,
// the columns' names).
std::string RelationsOf(std::uint8_t relationType, std::string_view column, std::int32_t tableId) {
    return "SELECT " + std::to_string(relationType) +
           " AS RELATTYPE,r.*,OBJECT_NAME(r.constid) AS FKEYNAME,OBJECT_NAME(r.fkeyid) AS "
           "FTABLENAME,OBJECT_NAME(r.rkeyid) AS RTABLENAME,(SELECT i.name FROM sysindexes i "
           "WHERE i.id=r.rkeyid AND i.indid=r.rkeyindid) AS RKEYNAME" +
           ColumnNames("fkeyid", "fkey", "FNAME") + ColumnNames("rkeyid", "rkey", "RNAME") +
           " FROM sysreferences r WHERE r." + std::string(column) + "=" + SqlNumber(tableId);
}

}  // namespace

void LoadTablesAndViews(const ConnectionContext* context, std::vector<TableRow>& queue) {
    // sp_tables, behind the tables rowset, reads sys.all_objects the same way and comes ordered
    // by type, schema and name. It types the views SQL Server ships (sys, INFORMATION_SCHEMA) as
    // VIEW too; they are the server's catalog, hundreds of them, not the user's objects, so the
    // list leaves them out as it leaves out the system tables.
    RunQuery(
        context,
        "SELECT DB_NAME() AS TABLE_CATALOG,SCHEMA_NAME(o.schema_id) AS TABLE_SCHEMA,o.name "
        "AS TABLE_NAME,CASE o.type WHEN 'U' THEN 'TABLE' ELSE 'VIEW' END AS TABLE_TYPE,"
        "o.object_id AS TABLE_ID FROM sys.all_objects o WHERE o.type = 'U' OR (o.type = 'V' AND "
        "o.is_ms_shipped = 0) ORDER BY TABLE_TYPE,TABLE_SCHEMA,TABLE_NAME",
        queue, MatchMode::ByName);
}

void LoadConstraintTree(const ConnectionContext* context, std::string_view tableName,
                        std::string_view schema, std::vector<ConstraintWithColumns>& queue) {
    queue.clear();
    std::vector<ConstraintRow> constraints;
    QueryTableConstraints(context, tableName, schema, constraints);
    const bool anyKey = std::ranges::any_of(constraints, IsKeyConstraint);
    // The key columns of every constraint of the table at once, in key order.
    std::vector<ConstraintColumnRow> columns;
    if (anyKey) {
        RunQuery(context,
                 "SELECT TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,CONSTRAINT_CATALOG,"
                 "CONSTRAINT_SCHEMA,CONSTRAINT_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE "
                 "WHERE CONSTRAINT_NAME IN (SELECT CONSTRAINT_NAME FROM "
                 "INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE " +
                     TableConstraintsCondition(tableName, schema) + ")" +
                     SchemaCondition("AND", "CONSTRAINT_SCHEMA", schema) +
                     " ORDER BY CONSTRAINT_SCHEMA,CONSTRAINT_NAME,ORDINAL_POSITION",
                 columns, MatchMode::ByName);
    }
    std::map<std::string, std::vector<ConstraintColumnRow>> byName;
    for (ConstraintColumnRow& column : columns) {
        byName[column.CONSTRAINT_NAME].push_back(std::move(column));
    }
    for (ConstraintRow& constraint : constraints) {
        const auto found =
            IsKeyConstraint(constraint) ? byName.find(constraint.CONSTRAINT_NAME) : byName.end();
        queue.push_back({std::move(constraint), found == byName.end()
                                                    ? std::vector<ConstraintColumnRow>()
                                                    : found->second});
    }
}

void LoadIndexTree(const ConnectionContext* context, std::string_view tableName,
                   std::string_view schema, std::vector<IndexWithKeys>& queue) {
    queue.clear();
    std::vector<IndexRow> indexes;
    QueryIndexes(context, tableName, schema, indexes);
    if (indexes.empty()) {
        return;
    }
    // The keys of the same indexes, each with its direction, in key order.
    std::vector<IndexKeyLine> keys;
    RunQuery(context,
             "SELECT idx.id AS ID,idx.indid AS INDID,cols.name AS NAME,k.keyno AS KEYNO,"
             "INDEXKEY_PROPERTY(k.id,k.indid,k.keyno,'IsDescending') AS DESCENDING FROM "
             "sysindexes idx, sysobjects obj, sysindexkeys k, syscolumns cols WHERE " +
                 ListedIndexesCondition(tableName, schema) +
                 " and k.id=idx.id and k.indid=idx.indid and cols.id=k.id and cols.colid=k.colid "
                 "ORDER BY idx.id,idx.indid,k.keyno",
             keys, MatchMode::ByName);
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<IndexKey>> byIndex;
    for (IndexKeyLine& key : keys) {
        byIndex[{key.ID, key.INDID}].push_back(
            {IndexKeyRow{std::move(key.NAME), key.KEYNO}, key.DESCENDING == 1});
    }
    for (IndexRow& index : indexes) {
        const auto found = byIndex.find({index.ID, index.INDID});
        queue.push_back({std::move(index), found == byIndex.end() ? std::vector<IndexKey>()
                                                                  : std::move(found->second)});
    }
}

void LoadRelationsWithNames(const ConnectionContext* context, std::int32_t tableId,
                            std::vector<RelationRow>& queue) {
    RunQuery(context,
             RelationsOf(RelationRow::kHoldsForeignKey, "fkeyid", tableId) + " UNION ALL " +
                 RelationsOf(RelationRow::kIsReferenced, "rkeyid", tableId),
             queue, MatchMode::ByName);
    // The server keeps the two halves in order in practice; the list promises it.
    std::stable_partition(queue.begin(), queue.end(), [](const RelationRow& relation) {
        return relation.RELATTYPE == RelationRow::kHoldsForeignKey;
    });
}

}  // namespace quillon::db
