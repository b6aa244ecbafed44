#include "db/database_worker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "db/catalog_queries.h"
#include "platform/core/text.h"

namespace quillon::db {

struct DatabaseWorker::State {
    // Jobs of the worker itself (opening, closing) may replace the connection; under `mutex`.
    using Work = std::function<Answer(State&)>;

    explicit State(Post p) : post(std::move(p)) {}

    Post post;
    std::mutex mutex;
    std::condition_variable wake;   // work queued, or the end
    std::condition_variable ended;  // the thread is past its last job
    std::deque<std::pair<RequestId, Work>> queue;
    std::set<RequestId> asked;  // neither answered nor cancelled
    RequestId next = 1;
    RequestId running = 0;
    bool stop = false;
    bool done = false;
    ConnectionContext context;  // read by jobs on the worker; CONN replaced under `mutex`
    std::thread thread;

    RequestId Queue(Work work) {
        std::lock_guard lock(mutex);
        const RequestId id = next++;
        queue.emplace_back(id, std::move(work));
        asked.insert(id);
        wake.notify_one();
        return id;
    }
    // Under `mutex`.
    void Drop(RequestId id) {
        asked.erase(id);
        std::erase_if(queue, [id](const auto& entry) { return entry.first == id; });
        if (running == id && context.CONN) {
            context.CONN->Cancel();
        }
    }
    // On the worker's thread: the connection is taken out under `mutex` (a cancel no longer
    // reaches it) and closed outside it.
    void CloseConnection() {
        std::unique_ptr<DatabaseConnection> old;
        {
            std::lock_guard lock(mutex);
            old = std::move(context.CONN);
        }
        context.defaultSchema.clear();
        if (old) {
            old->Close();
        }
    }
};

DatabaseWorker::DatabaseWorker(Post post) : state_(std::make_shared<State>(std::move(post))) {
    state_->thread = std::thread([state = state_] { Run(state); });
}

DatabaseWorker::~DatabaseWorker() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.queue.clear();
    s.asked.clear();
    const bool busy = s.running != 0;
    if (busy && s.context.CONN) {
        s.context.CONN->Cancel();
    }
    s.stop = true;
    s.wake.notify_one();
    // A job still running may be held by a server that answers not even the cancel: the window
    // does not wait for it. An idle worker closes its connection first.
    const bool ended = !busy && s.ended.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                                                 [&s] { return s.done; });
    lock.unlock();
    if (ended) {
        s.thread.join();
    } else {
        s.thread.detach();  // it holds the state and ends by itself
    }
}

void DatabaseWorker::Run(const std::shared_ptr<State>& state) {
    State& s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.stop || !s.queue.empty(); });
        if (s.stop) {
            break;
        }
        auto [id, work] = std::move(s.queue.front());
        s.queue.pop_front();
        s.running = id;
        lock.unlock();
        Answer answer = work(s);
        lock.lock();
        s.running = 0;
        if (!answer) {
            s.asked.erase(id);
            continue;
        }
        if (!s.asked.contains(id)) {
            continue;  // cancelled while it ran
        }
        std::weak_ptr<State> weak = state;
        lock.unlock();
        // The window may cancel between this post and its delivery: the delivery looks again.
        s.post([weak, id, answer = std::move(answer)] {
            const std::shared_ptr<State> alive = weak.lock();
            if (!alive) {
                return;
            }
            {
                std::lock_guard guard(alive->mutex);
                if (alive->asked.erase(id) == 0) {
                    return;
                }
            }
            answer();
        });
        lock.lock();
    }
    std::unique_ptr<DatabaseConnection> connection = std::move(s.context.CONN);
    lock.unlock();
    if (connection) {
        connection->Close();  // on the thread that used it
        connection.reset();
    }
    lock.lock();
    s.done = true;
    s.ended.notify_all();
}

DatabaseWorker::RequestId DatabaseWorker::Ask(Job job) {
    return state_->Queue([job = std::move(job)](State& s) { return job(s.context); });
}

void DatabaseWorker::Cancel(RequestId id) {
    std::lock_guard lock(state_->mutex);
    state_->Drop(id);
}

void DatabaseWorker::CancelAll() {
    std::lock_guard lock(state_->mutex);
    const std::set<RequestId> asked = state_->asked;
    for (const RequestId id : asked) {
        state_->Drop(id);
    }
}

DatabaseWorker::RequestId DatabaseWorker::Open(DatabaseClient& client, std::string connectionString,
                                               std::function<void(const Opened&)> answer) {
    return state_->Queue([&client, text = std::move(connectionString),
                          answer = std::move(answer)](State& s) -> Answer {
        Opened opened;
        s.CloseConnection();
        opened.initialised = client.Initialised();
        if (opened.initialised) {
            auto connection = client.NewConnection();
            if (connection && connection->Open(TrimTrailingBlanks(text))) {
                opened.open = true;
                {
                    std::lock_guard lock(s.mutex);
                    s.context.CONN = std::move(connection);
                }
                // Asked once per connection: typed names are qualified against it.
                s.context.defaultSchema = QueryDefaultSchema(&s.context);
            } else if (connection) {
                opened.reason = connection->FailureReason();
            }
        }
        return [answer, opened] { answer(opened); };
    });
}

DatabaseWorker::RequestId DatabaseWorker::Close() {
    return state_->Queue([](State& s) -> Answer {
        s.CloseConnection();
        return {};
    });
}

bool DatabaseWorker::Busy() const {
    std::lock_guard lock(state_->mutex);
    return !state_->asked.empty();
}

}  // namespace quillon::db
