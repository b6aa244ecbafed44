#pragma once

// The main window's catalog loads as requests to the database worker. A new request supersedes
// what is still asked at its own level and below: a connection every load, the object list the
// fields and trees of its objects, a selection's fields the tree of the object before. The
// superseded requests are cancelled, so their answers never reach the window.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/object_list.h"
#include "browser/table_details.h"
#include "db/database_worker.h"

namespace quillon::browser {

// The tree of a detail switch as the worker loaded it: the queues of that kind filled, the
// page to show.
struct LoadedTree {
    std::uint8_t detailKind = 0;
    std::string_view page;
    DetailQueues queues;
};

class CatalogRequests {
public:
    explicit CatalogRequests(db::DatabaseWorker& worker) : worker_(worker) {}

    void Connect(DatabaseClient& client, std::string connectionString,
                 std::function<void(const db::DatabaseWorker::Opened&)> done);
    void Objects(std::uint8_t kind, std::function<void(ServerObjects)> done);
    void Fields(const ObjectRow& object, std::function<void(Queue<ColumnDetailRow>)> done);
    // `object` null: the tree is emptied (without asking the server).
    void Tree(std::uint8_t detailKind, const ObjectRow* object,
              std::function<void(LoadedTree)> done);

    // Cancels the fields and trees still asked (a selection that asks the server nothing).
    void CancelDetails() { Supersede(kFields); }
    void CancelAll() { Supersede(kConnection); }
    // Whether a load runs or waits, or its answer waits to be shown.
    bool Loading() const { return worker_.Busy(); }

private:
    enum Level { kConnection, kObjects, kFields, kTree, kLevels };
    void Supersede(Level level);
    void Asked(Level level, db::DatabaseWorker::RequestId id);

    db::DatabaseWorker& worker_;
    std::array<std::vector<db::DatabaseWorker::RequestId>, kLevels> asked_;
};

}  // namespace quillon::browser
