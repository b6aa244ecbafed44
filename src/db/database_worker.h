#pragma once

// The database work of the main window on a thread of its own. The worker owns the one
// connection and runs the window's requests one after the other; each answer comes back to the
// window's thread through `post` (the window layer's posted event), so the window never waits
// for the server. A request cancelled before its answer has run is dropped: when it still waits
// it never runs, when it runs the connection is asked to stop it (the driver's cancel), and its
// answer, whenever it comes, is thrown away.
//
// Ask, Cancel and the answers belong to the window's thread; the jobs run on the worker's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "db/connection_context.h"
#include "platform/core/database_client.h"

namespace quillon::db {

class DatabaseWorker {
public:
    // Runs a task on the window's thread, later; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;
    // What the window does with a result, on its own thread.
    using Answer = std::function<void()>;
    // The work on the worker's thread, with the worker's connection (null CONN while none is
    // open). A job reads through the context and never replaces its connection.
    using Job = std::function<Answer(const ConnectionContext& context)>;
    using RequestId = std::uint64_t;

    explicit DatabaseWorker(Post post);
    // Cancels every request and closes the connection on the worker's thread. A worker running
    // a job is not waited for (a server that stopped answering may hold it in the driver until
    // the driver's time limits): it ends by itself, and its answers are dropped.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    RequestId Ask(Job job);
    // Drops the request: it does not run, or is asked to stop, and its answer does not come.
    // Harmless for a request already answered.
    void Cancel(RequestId id);
    void CancelAll();

    // Opens a connection with `client` (after the one open before is closed) and answers
    // whether it is open, with the client's reason when not. An uninitialised client answers
    // `initialised` false and leaves no connection.
    struct Opened {
        bool initialised = false;
        bool open = false;
        std::string reason;
    };
    RequestId Open(DatabaseClient& client, std::string connectionString,
                   std::function<void(const Opened&)> answer);
    // Closes the connection after the requests asked before.
    RequestId Close();

    // Requests asked and neither answered nor cancelled.
    bool Busy() const;

    // How long the destructor waits for an idle worker to close its connection.
    static constexpr int kEndWaitMs = 2000;

private:
    struct State;
    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace quillon::db
