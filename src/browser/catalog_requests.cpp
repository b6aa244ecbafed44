/*
 * Turns each catalog load into a request to the database worker and keeps the ids of what is still
 * asked, by level. Each public load first cancels everything recorded at its own level and at
 * every deeper one, then records its new id at its own level. The work lambdas run against a
 * ConnectionContext and return a second closure that carries the result and calls `done`.
 */
#include "browser/catalog_requests.h"

#include <utility>

#include "db/engine_yield.h"

namespace quillon::browser {

// For example, Supersede(kFields) cancels and clears asked_[kFields] and asked_[kTree] but leaves
// the connection and object lists alone, while kConnection empties all four.
void CatalogRequests::Supersede(Level level) {
    for (int l = level; l < kLevels; ++l) {
        for (const db::DatabaseWorker::RequestId id : asked_[l]) {
            worker_.Cancel(id);
        }
        asked_[l].clear();
    }
}

void CatalogRequests::Asked(Level level, db::DatabaseWorker::RequestId id) {
    asked_[level].push_back(id);
}

void CatalogRequests::Connect(DatabaseClient& client, std::string connectionString,
                              std::function<void(const db::DatabaseWorker::Opened&)> done) {
    // Supersede runs before Asked, so the new request's id is never among those cancelled.
    Supersede(kConnection);
    Asked(kConnection, worker_.Open(client, std::move(connectionString), std::move(done)));
}

void CatalogRequests::Objects(std::uint8_t kind, std::function<void(ServerObjects)> done) {
    Supersede(kObjects);
    Asked(kObjects,
          worker_.Ask([kind, done = std::move(done)](
                          const db::ConnectionContext& context) -> db::DatabaseWorker::Answer {
              ServerObjects fetched = FetchObjects(&context, kind);
              // The result is moved into the returned Answer, and `done` is called only when that
              // Answer runs, not in this lambda.
              return [done, fetched = std::move(fetched)]() mutable { done(std::move(fetched)); };
          }));
}

void CatalogRequests::Fields(const ObjectRow& object,
                             std::function<void(Queue<ColumnDetailRow>)> done) {
    Supersede(kFields);
    Asked(kFields,
          worker_.Ask([name = object.OBJECT_NAME, schema = object.OBJECT_SCHEMA,
                       done = std::move(done)](
                          const db::ConnectionContext& context) -> db::DatabaseWorker::Answer {
              Queue<ColumnDetailRow> columns;
              db::NoYield noYield;
              LoadTableColumns(&context, name, schema, columns, noYield);
              return [done, columns = std::move(columns)]() mutable { done(std::move(columns)); };
          }));
}

void CatalogRequests::Tree(std::uint8_t detailKind, const ObjectRow* object,
                           std::function<void(LoadedTree)> done) {
    Supersede(kTree);
    const bool hasObject = object != nullptr;
    // The row is captured by value, so the request does not rely on the caller's ObjectRow staying
    // alive. A null object leaves a default row that is never passed on.
    Asked(kTree, worker_.Ask([detailKind, hasObject, copy = hasObject ? *object : ObjectRow(),
                              done = std::move(done)](const db::ConnectionContext& context)
                                 -> db::DatabaseWorker::Answer {
        LoadedTree tree;
        tree.detailKind = detailKind;
        db::NoYield noYield;
        tree.page =
            SwitchDetails(&context, detailKind, hasObject ? &copy : nullptr, tree.queues, noYield);
        return [done, tree = std::move(tree)]() mutable { done(std::move(tree)); };
    }));
}

}  // namespace quillon::browser
