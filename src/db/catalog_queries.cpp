/*
 * The catalog questions asked one object at a time, and the condition fragments that
 * catalog_loads.cpp splices into its bulk questions so that both select the same objects. Each
 * question builds its SQL from fixed text, escaped name literals and those fragments, then hands
 * it to RunQuery with the caller's queue. QueryTables is the exception: it reads the tables rowset
 * first, then asks the server for each listed object's id in a separate request, yielding between
 * them.
 */
#include "db/catalog_queries.h"

#include <string>

#include "db/catalog_conditions.h"
#include "db/run_query.h"
#include "db/sql_text.h"

namespace quillon::db {

std::string SchemaCondition(std::string_view keyword, std::string_view column,
                            std::string_view schema) {
    // The blank test is made on the trimmed schema, so a schema of only spaces counts as none and
    // objects of every schema answer.
    if (TrimTrailingBlanks(schema).empty()) {
        return {};
    }
    // The leading space lets callers append the fragment straight after the previous condition,
    // e.g. "TABLE_NAME=..." + " AND TABLE_SCHEMA=...".
    return " " + std::string(keyword) + " " + std::string(column) + "=" + SqlNameLiteral(schema);
}

std::string TableConstraintsCondition(std::string_view tableName, std::string_view schema) {
    return "TABLE_NAME=" + SqlNameLiteral(tableName) +
           SchemaCondition("AND", "TABLE_SCHEMA", schema);
}

std::string ListedIndexesCondition(std::string_view tableName, std::string_view schema) {
    // The fragment joins idx to obj by id and expects both aliases in the FROM list. The
    // primary-key exclusion compares names against every PK object in the database, not only this
    // table's.
    return "idx.id = obj.id and obj.xtype='U' and (INDEXPROPERTY(idx.id, idx.name, "
           "'isStatistics') = 0) and idx.indid<>255 and idx.name not in (select pk.name from "
           "sysobjects pk where pk.xtype='PK') and obj.name=" +
           SqlNameLiteral(tableName) + SchemaCondition("and", "SCHEMA_NAME(obj.uid)", schema);
}

void QueryTables(const ConnectionContext* context, std::vector<TableRow>& queue) {
    // Cleared before the connection test, so a missing context or connection leaves an empty list.
    queue.clear();
    if (context == nullptr || !context->Connected()) {
        return;
    }
    {
        const auto rowset = context->CONN->TablesRowset();
        if (!rowset) {
            return;
        }
        // Columns of the rowset are matched to TableRow fields by name.
        ReadAllRows(*rowset,
                    [&](DatabaseResult& row) { AppendRow(row, MatchMode::ByName, queue); });
    }  // the rowset is released before the id requests start

    // One result vector serves every request of the loop below.
    std::vector<NumberResult> id;
    for (TableRow& table : queue) {
        // Lets timers run between the per-object requests, which grow with the number of objects.
        context->Yield();
        // A three-part name with each part bracketed, such as [db].[dbo].[Orders], so names with
        // dots or spaces stay whole inside object_id.
        const std::string name = BracketedNamePart(table.TABLE_CATALOG) + "." +
                                 BracketedNamePart(table.TABLE_SCHEMA) + "." +
                                 BracketedNamePart(table.TABLE_NAME);
        RunQuery(context, "select object_id(" + SqlNameLiteral(name) + ") as result", id,
                 MatchMode::ByName);
        if (!id.empty()) {
            // TABLE_ID is written only when the answer has a row; otherwise it keeps what the
            // rowset row gave it.
            table.TABLE_ID = id.front().RESULT;
        }
    }
}

void QueryProcedures(const ConnectionContext* context, std::vector<ProcedureRow>& queue) {
    // ByPosition matches result columns to ProcedureRow fields by order, so the select list must
    // keep this order.
    RunQuery(context,
             "SELECT  obj.name as PROCEDURE_NAME,inf.ROUTINE_DEFINITION as PROCEDURE_DEF,"
             "inf.ROUTINE_SCHEMA as PROCEDURE_SCHEMA FROM sysobjects obj, "
             "INFORMATION_SCHEMA.ROUTINES inf WHERE obj.xtype = 'P' AND obj.category = 0 and "
             "obj.name=inf.routine_name and SCHEMA_NAME(obj.uid)=inf.ROUTINE_SCHEMA",
             queue, MatchMode::ByPosition);
}

std::string QueryDefaultSchema(const ConnectionContext* context) {
    std::vector<TextResult> result;
    RunQuery(context, "SELECT SCHEMA_NAME() AS result", result, MatchMode::ByName);
    // No row, as without a connection, gives an empty schema.
    return result.empty() ? std::string() : result.front().RESULT;
}

void QueryColumns(const ConnectionContext* context, std::string_view tableName,
                  std::string_view schema, std::vector<ColumnRow>& queue) {
    RunQuery(context,
             "SELECT TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,ORDINAL_POSITION,DATA_TYPE,"
             "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=" +
                 SqlNameLiteral(tableName) + SchemaCondition("AND", "TABLE_SCHEMA", schema) +
                 " ORDER BY ORDINAL_POSITION",
             queue, MatchMode::ByName);
}

void QueryTableConstraints(const ConnectionContext* context, std::string_view tableName,
                           std::string_view schema, std::vector<ConstraintRow>& queue) {
    RunQuery(context,
             "SELECT CONSTRAINT_CATALOG,CONSTRAINT_SCHEMA,CONSTRAINT_NAME,TABLE_CATALOG,"
             "TABLE_SCHEMA,TABLE_NAME,CONSTRAINT_TYPE FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS "
             "WHERE " +
                 TableConstraintsCondition(tableName, schema),
             queue, MatchMode::ByName);
}

void QueryConstraintColumns(const ConnectionContext* context, std::string_view constraintName,
                            std::string_view schema, std::vector<ConstraintColumnRow>& queue) {
    RunQuery(context,
             "SELECT TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,CONSTRAINT_CATALOG,"
             "CONSTRAINT_SCHEMA,CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE "
             "WHERE CONSTRAINT_NAME=" +
                 SqlNameLiteral(constraintName) +
                 SchemaCondition("AND", "CONSTRAINT_SCHEMA", schema),
             queue, MatchMode::ByName);
}

void QueryIndexes(const ConnectionContext* context, std::string_view tableName,
                  std::string_view schema, std::vector<IndexRow>& queue) {
    RunQuery(context,
             "SELECT idx.name,idx.id,idx.indid FROM sysindexes idx, sysobjects obj WHERE " +
                 ListedIndexesCondition(tableName, schema),
             queue, MatchMode::ByName);
}

void QueryIndexKeys(const ConnectionContext* context, std::int32_t tableId, std::int32_t indexId,
                    std::vector<IndexKeyRow>& queue) {
    // Ids are spliced as numbers, so no schema condition is needed here.
    RunQuery(context,
             "select cols.name,idx.keyno from syscolumns cols, sysindexkeys idx where idx.id=" +
                 SqlNumber(tableId) + " and idx.indid=" + SqlNumber(indexId) +
                 " and cols.colid=idx.colid and cols.id=idx.id order by idx.keyno",
             queue, MatchMode::ByName);
}

bool IsKeyDescending(const ConnectionContext* context, std::int32_t tableId, std::int32_t indexId,
                     std::int32_t keyNumber) {
    std::vector<NumberResult> result;
    RunQuery(context,
             "SELECT INDEXKEY_PROPERTY(" + SqlNumber(tableId) + "," + SqlNumber(indexId) + "," +
                 SqlNumber(keyNumber) + ",'IsDescending') as result",
             result, MatchMode::ByName);
    // Only a row whose value is 1 counts as descending; no row or any other value gives false.
    return !result.empty() && result.front().RESULT == 1;
}

}  // namespace quillon::db
