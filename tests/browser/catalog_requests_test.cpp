// Which catalog loads a newer request supersedes: asked behind a job that holds the worker, the
// superseded ones are never answered, the others are, in the order asked.
#include "browser/catalog_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_database.h"
#include "support/posted_tasks.h"

namespace quillon::browser {
namespace {

using testing::FakeAnswer;
using testing::FakeClient;
using testing::FakeServer;

// The steps a case can take: three kinds of load and the two cancels.
enum class Ask { Objects, Fields, Tree, CancelAll, CancelDetails };

struct SupersedeCase {
    const char* what;
    std::vector<Ask> asked;
    // The labels expected to be answered, in order, each a kind plus the ask's place in `asked`.
    std::vector<std::string> answered;
};

class CatalogRequestsTest : public ::testing::TestWithParam<SupersedeCase> {};

// Connects and runs that answer, then holds the worker in a gated job so every ask of the case
// queues behind it. It opens the gate, waits for the expected answers and flushes with a last
// request, so answers arriving late are also caught.
TEST_P(CatalogRequestsTest, ANewerRequestDropsWhatItSupersedes) {
    const SupersedeCase& c = GetParam();
    FakeServer server;
    // Every query gets the same answer, so only which callbacks run matters.
    server.answerOf = [](const std::string&) { return FakeAnswer{{"X"}, {}}; };
    FakeClient client(server);
    testing::PostedTasks posted;
    testing::Gate gate;
    db::DatabaseWorker worker(posted.Poster());
    CatalogRequests requests(worker);
    std::vector<std::string> answered;
    requests.Connect(client, "Server=x",
                     [&](const db::DatabaseWorker::Opened&) { answered.push_back("connect"); });
    // The connect answer is run so the connection is open; its label is then cleared, since no
    // case lists it.
    ASSERT_TRUE(posted.WaitForPosted(1));
    posted.RunPosted();
    answered.clear();

    worker.Ask([&gate](const db::ConnectionContext&) -> db::DatabaseWorker::Answer {
        gate.Enter();
        return {};
    });
    // Waiting until the job has entered makes sure the worker is busy before the first ask, so
    // every ask is still pending when the next one comes.
    ASSERT_TRUE(gate.WaitEntered());
    ObjectRow orders;
    orders.OBJECT_NAME = "Orders";
    int count = 0;
    for (const Ask ask : c.asked) {
        // Cancels count as places too: {Objects, Fields, CancelDetails} labels objects1 and
        // fields2.
        const std::string n = std::to_string(++count);
        switch (ask) {
            case Ask::Objects:
                requests.Objects(kTablesAndViews,
                                 [&, n](ServerObjects) { answered.push_back("objects" + n); });
                break;
            case Ask::Fields:
                requests.Fields(
                    orders, [&, n](Queue<ColumnDetailRow>) { answered.push_back("fields" + n); });
                break;
            case Ask::Tree:
                requests.Tree(kConstraintsDetail, &orders,
                              [&, n](LoadedTree) { answered.push_back("tree" + n); });
                break;
            case Ask::CancelAll:
                requests.CancelAll();
                break;
            case Ask::CancelDetails:
                requests.CancelDetails();
                break;
        }
    }
    gate.Open();
    if (!c.answered.empty()) {
        // Waits until at least that many answers are posted; a case expecting none skips the wait.
        ASSERT_TRUE(posted.WaitForPosted(c.answered.size())) << c.what;
    }
    // Whatever else the worker answers comes after these: one more request to be sure.
    bool last = false;
    // The worker answers in the order asked, so once this marker's answer has run, every answer
    // ahead of it has run too.
    worker.Ask([&last](const db::ConnectionContext&) -> db::DatabaseWorker::Answer {
        return [&last] { last = true; };
    });
    while (!last) {
        ASSERT_TRUE(posted.WaitForPosted(1));
        posted.RunPosted();
    }
    EXPECT_EQ(answered, c.answered) << c.what;
    // Once everything is answered or dropped, nothing may still count as loading.
    EXPECT_FALSE(requests.Loading()) << c.what;
}

// Each case pairs a sequence of asks with the answers that must survive it, named after the rule
// it checks.
INSTANTIATE_TEST_SUITE_P(
    Loads, CatalogRequestsTest,
    ::testing::Values(
        SupersedeCase{
            "a new selection drops the fields before", {Ask::Fields, Ask::Fields}, {"fields2"}},
        SupersedeCase{
            "a new selection drops the tree before", {Ask::Tree, Ask::Fields}, {"fields2"}},
        SupersedeCase{
            "a detail switch keeps the fields", {Ask::Fields, Ask::Tree}, {"fields1", "tree2"}},
        SupersedeCase{"a detail switch drops the tree before", {Ask::Tree, Ask::Tree}, {"tree2"}},
        SupersedeCase{"a kind switch drops the details",
                      {Ask::Fields, Ask::Tree, Ask::Objects},
                      {"objects3"}},
        SupersedeCase{"a selection keeps the list being loaded",
                      {Ask::Objects, Ask::Fields},
                      {"objects1", "fields2"}},
        SupersedeCase{"a procedure's selection drops the details",
                      {Ask::Objects, Ask::Fields, Ask::CancelDetails},
                      {"objects1"}},
        SupersedeCase{"reconnecting or closing drops everything",
                      {Ask::Objects, Ask::Fields, Ask::Tree, Ask::CancelAll},
                      {}}));

}  // namespace
}  // namespace quillon::browser
