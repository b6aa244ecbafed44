// The database worker against the in-memory fake server: answers on the window's thread in the
// order asked, cancelled requests never answered, the driver's cancel for the one running.
#include "db/database_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/run_query.h"
#include "support/fake_database.h"
#include "support/posted_tasks.h"

namespace quillon::db {
namespace {

using testing::FakeAnswer;
using testing::FakeClient;
using testing::FakeServer;

using testing::Gate;
using testing::PostedTasks;

class DatabaseWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.answers["SELECT 1"] = FakeAnswer{{"N"}, {{std::int64_t{1}}, {std::int64_t{2}}}};
        server_.onCancel = [this] {
            ++cancels_;
            gate_.Open();
        };
    }
    // Opens the fake connection and runs its answer.
    void OpenConnection(DatabaseWorker& worker) {
        bool opened = false;
        worker.Open(client_, "Server=x", [&](const DatabaseWorker::Opened& o) { opened = o.open; });
        ASSERT_TRUE(posted_.WaitForPosted(1));
        posted_.RunPosted();
        ASSERT_TRUE(opened);
    }
    // A job that counts the rows of SELECT 1 and answers by noting `name`.
    DatabaseWorker::Job Counting(const char* name) {
        return [this, name](const ConnectionContext& context) -> DatabaseWorker::Answer {
            int rows = 0;
            ExecuteRows(&context, "SELECT 1", [&](DatabaseResult&) { ++rows; });
            ran_.push_back(name);  // only the worker writes it, one job at a time
            return [this, name, rows] {
                answered_.push_back(std::string(name) + ":" + std::to_string(rows));
            };
        };
    }
    DatabaseWorker::Job Held() {
        return [this](const ConnectionContext&) -> DatabaseWorker::Answer {
            gate_.Enter();
            ran_.push_back("held");
            return [this] { answered_.push_back("held"); };
        };
    }

    FakeServer server_;
    FakeClient client_{server_};
    PostedTasks posted_;
    Gate gate_;
    std::atomic<int> cancels_{0};
    std::vector<std::string> ran_;
    std::vector<std::string> answered_;
};

TEST_F(DatabaseWorkerTest, AnswersComeOnThePostingThreadInTheOrderAsked) {
    DatabaseWorker worker(posted_.Poster());
    OpenConnection(worker);
    worker.Ask(Counting("a"));
    worker.Ask(Counting("b"));
    EXPECT_TRUE(worker.Busy());
    ASSERT_TRUE(posted_.WaitForPosted(2));
    EXPECT_TRUE(answered_.empty()) << "answers run only where they are posted";
    EXPECT_TRUE(worker.Busy()) << "an answer not yet shown keeps the worker busy";
    posted_.RunPosted();
    EXPECT_EQ(answered_, (std::vector<std::string>{"a:2", "b:2"}));
    EXPECT_FALSE(worker.Busy());
}

// When a request is cancelled decides whether it runs and whether the driver is asked to stop;
// its answer never comes.
struct CancelCase {
    const char* what;
    enum When { WhileQueued, WhileRunning, AfterPosted } when;
    bool runs;
    int driverCancels;
};

class CancelTest : public DatabaseWorkerTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, TheCancelledAnswerIsDroppedAndTheNextComes) {
    const CancelCase& c = GetParam();
    DatabaseWorker worker(posted_.Poster());
    OpenConnection(worker);
    DatabaseWorker::RequestId cancelled = 0;
    if (c.when == CancelCase::WhileQueued) {
        worker.Ask(Held());
        ASSERT_TRUE(gate_.WaitEntered());
        cancelled = worker.Ask(Counting("cancelled"));
        worker.Cancel(cancelled);
        gate_.Open();
        ASSERT_TRUE(posted_.WaitForPosted(1));
        posted_.RunPosted();  // the held job's answer
        answered_.clear();
        ran_.clear();
    } else if (c.when == CancelCase::WhileRunning) {
        cancelled = worker.Ask(Held());
        ASSERT_TRUE(gate_.WaitEntered());
        worker.Cancel(cancelled);  // the fake's cancel opens the gate, as the driver ends a query
    } else {
        cancelled = worker.Ask(Counting("cancelled"));
        ASSERT_TRUE(posted_.WaitForPosted(1));
        worker.Cancel(cancelled);
    }
    worker.Ask(Counting("next"));
    ASSERT_TRUE(posted_.WaitForPosted(c.when == CancelCase::AfterPosted ? 2 : 1));
    posted_.RunPosted();
    EXPECT_EQ(answered_, std::vector<std::string>{"next:2"}) << c.what;
    const bool ran = std::find_if(ran_.begin(), ran_.end(), [](const std::string& job) {
                         return job != "next";
                     }) != ran_.end();
    EXPECT_EQ(ran, c.runs) << c.what;
    EXPECT_EQ(cancels_.load(), c.driverCancels) << c.what;
    EXPECT_FALSE(worker.Busy()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Worker, CancelTest,
                         ::testing::Values(CancelCase{"waiting behind another job: never runs",
                                                      CancelCase::WhileQueued, false, 0},
                                           CancelCase{"running: the driver is asked to stop",
                                                      CancelCase::WhileRunning, true, 1},
                                           CancelCase{"answered but not yet shown: dropped",
                                                      CancelCase::AfterPosted, true, 0}));

TEST_F(DatabaseWorkerTest, AFailedOpenAnswersTheReasonAndLeavesNoConnection) {
    server_.acceptOpen = false;
    DatabaseWorker worker(posted_.Poster());
    DatabaseWorker::Opened opened{.initialised = false, .open = true, .reason = "x"};
    worker.Open(client_, "Server=x   ", [&](const DatabaseWorker::Opened& o) { opened = o; });
    worker.Ask(Counting("after"));
    ASSERT_TRUE(posted_.WaitForPosted(2));
    posted_.RunPosted();
    EXPECT_TRUE(opened.initialised);
    EXPECT_FALSE(opened.open);
    EXPECT_EQ(server_.opened, std::vector<std::string>{"Server=x"});
    EXPECT_EQ(answered_.back(), "after:0") << "no connection: nothing is asked of the server";
}

TEST_F(DatabaseWorkerTest, AnUninitialisedClientOpensNothing) {
    FakeClient uninitialised(server_, false);
    DatabaseWorker worker(posted_.Poster());
    DatabaseWorker::Opened opened{.initialised = true, .open = true, .reason = {}};
    worker.Open(uninitialised, "Server=x", [&](const DatabaseWorker::Opened& o) { opened = o; });
    ASSERT_TRUE(posted_.WaitForPosted(1));
    posted_.RunPosted();
    EXPECT_FALSE(opened.initialised);
    EXPECT_FALSE(opened.open);
    EXPECT_TRUE(server_.opened.empty());
}

TEST_F(DatabaseWorkerTest, ReopeningClosesTheOldConnectionOnTheWorker) {
    DatabaseWorker worker(posted_.Poster());
    OpenConnection(worker);
    OpenConnection(worker);
    EXPECT_EQ(server_.closes, 1);
}

// The end of the worker: an idle one closes its connection before it is gone; a running job is
// cancelled and not waited for (its server may never answer), and it closes the connection on
// its own thread when it ends.
TEST_F(DatabaseWorkerTest, TheEndClosesTheConnectionAndCancelsWithoutWaiting) {
    {
        DatabaseWorker worker(posted_.Poster());
        OpenConnection(worker);
    }
    EXPECT_EQ(server_.closes, 1) << "an idle worker closes before it is gone";

    std::promise<void> closed;
    server_.onClose = [&closed] { closed.set_value(); };
    Gate released;  // the job ends only when the test lets it, whatever the cancel says
    server_.onCancel = [this] { ++cancels_; };
    {
        DatabaseWorker worker(posted_.Poster());
        OpenConnection(worker);
        worker.Ask([&released](const ConnectionContext&) -> DatabaseWorker::Answer {
            released.Enter();
            return [] {};
        });
        ASSERT_TRUE(released.WaitEntered());
    }
    EXPECT_EQ(cancels_.load(), 1);
    released.Open();
    EXPECT_EQ(closed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    posted_.RunPosted();
    EXPECT_TRUE(answered_.empty());
}

}  // namespace
}  // namespace quillon::db
