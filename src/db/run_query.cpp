/*
 * Feeds a query's rows one by one to a callback: ExecuteRows checks the connection, executes the
 * text and passes the result to ReadAllRows, which drives the row cursor.
 */
#include "db/run_query.h"

namespace quillon::db {

void ReadAllRows(DatabaseResult& result, const std::function<void(DatabaseResult&)>& readRow) {
    if (!result.MoveFirst()) {
        return;
    }
    for (;;) {
        readRow(result);
        if (!result.MoveNext()) {
            return;
        }
        const auto end = result.EndOfData();
        // An end-of-data state that cannot be read ends the loop, as does true.
        if (!end || *end) {
            return;
        }
    }
}

bool ExecuteRows(const ConnectionContext* context, std::string_view sql,
                 const std::function<void(DatabaseResult&)>& readRow) {
    if (context == nullptr || !context->Connected()) {
        return true;
    }
    auto result = context->CONN->Execute(TrimTrailingBlanks(sql));
    if (!result) {
        return true;
    }
    ReadAllRows(*result, readRow);
    return false;  // the result is released here, as soon as its rows are read
}

}  // namespace quillon::db
