/*
 * Stands in for the database client interfaces in memory. FakeClient hands out FakeConnections
 * that all share one FakeServer by reference; the server holds canned answers and hooks, and
 * records what was opened, sent and closed. Execute asks answerOf first, then looks for the exact
 * text in answers, and returns null when neither has an answer. Each FakeResult copies its answer
 * and counts itself in liveResults while it is alive, so a test can check that results were
 * released. The server must outlive every client, connection and result made from it.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection_context.h"
#include "platform/core/database_client.h"

namespace quillon::testing {

// A result as the fake server hands it out.
struct FakeAnswer {
    std::vector<std::string> names;
    std::vector<std::vector<FieldValue>> rows;
};

// An in-memory server: answers texts from a table (or a function), records what was sent, and
// counts the results that are still alive.
struct FakeServer {
    // Recorded in `sent` in place of SQL text each time TablesRowset is called.
    static constexpr const char* kTablesRowset = "<tables rowset>";

    // Keyed by the exact text sent; used only when answerOf is missing or gives nullopt.
    std::map<std::string, FakeAnswer> answers;
    std::function<std::optional<FakeAnswer>(const std::string&)> answerOf;  // asked first
    std::optional<FakeAnswer> tables;  // the tables rowset; nullopt fails it
    // What Open returns; the attempt is recorded in `opened` and onOpen runs either way.
    bool acceptOpen = true;
    std::function<void()> onOpen;    // runs as each open is attempted
    bool endByFailedMove = false;    // after the last row the move fails instead of setting EOF
    std::function<void()> onCancel;  // runs on the cancelling thread
    std::function<void()> onClose;   // runs on the closing thread

    std::vector<std::string> sent;
    std::vector<std::string> opened;
    int liveResults = 0;
    // The number of live results at the moment of the latest request, taken before that request's
    // own result exists.
    int liveResultsAtLastRequest = 0;
    int closes = 0;
};

class FakeResult final : public DatabaseResult {
public:
    FakeResult(FakeServer& server, FakeAnswer answer)
        : server_(server), answer_(std::move(answer)) {
        ++server_.liveResults;
    }
    ~FakeResult() override { --server_.liveResults; }

    bool MoveFirst() override {
        row_ = 0;
        // row_ is reset even when there are no rows.
        return !answer_.rows.empty();
    }
    bool MoveNext() override {
        // With two rows, a move from row 1 fails under endByFailedMove and row_ stays on the last
        // row; otherwise row_ becomes 2 and EndOfData reports true.
        if (row_ + 1 >= answer_.rows.size() && server_.endByFailedMove) {
            return false;
        }
        ++row_;
        return true;
    }
    std::optional<bool> EndOfData() override { return row_ >= answer_.rows.size(); }
    int FieldCount() override { return static_cast<int>(answer_.names.size()); }
    std::string FieldName(int index) override { return answer_.names.at(index); }
    FieldValue Value(int index) override {
        // .at() throws when row_ is past the last row; a short row pads missing fields with null.
        const auto& row = answer_.rows.at(row_);
        return static_cast<std::size_t>(index) < row.size() ? row[index] : FieldValue();
    }

private:
    FakeServer& server_;
    FakeAnswer answer_;
    std::size_t row_ = 0;
};

class FakeConnection final : public DatabaseConnection {
public:
    explicit FakeConnection(FakeServer& server) : server_(server) {}

    bool Open(std::string_view connectionString) override {
        server_.opened.emplace_back(connectionString);
        if (server_.onOpen) {
            server_.onOpen();
        }
        return server_.acceptOpen;
    }
    void Close() override {
        ++server_.closes;
        if (server_.onClose) {
            server_.onClose();
        }
    }
    void Cancel() override {
        if (server_.onCancel) {
            server_.onCancel();
        }
    }

    std::unique_ptr<DatabaseResult> TablesRowset() override {
        Note(FakeServer::kTablesRowset);
        if (!server_.tables) {
            return nullptr;
        }
        // Each call copies the rowset, so results made by different calls are independent.
        return std::make_unique<FakeResult>(server_, *server_.tables);
    }

    std::unique_ptr<DatabaseResult> Execute(std::string_view sql) override {
        const std::string text(sql);
        Note(text);
        std::optional<FakeAnswer> answer;
        if (server_.answerOf) {
            answer = server_.answerOf(text);
        }
        if (!answer) {
            const auto found = server_.answers.find(text);
            if (found == server_.answers.end()) {
                // An unknown text yields no result, the same as a failed query.
                return nullptr;
            }
            answer = found->second;
        }
        return std::make_unique<FakeResult>(server_, *answer);
    }

private:
    void Note(const std::string& text) {
        server_.sent.push_back(text);
        // Taken before the new result is made, so it shows how many earlier results were still
        // held when this request went out.
        server_.liveResultsAtLastRequest = server_.liveResults;
    }

    FakeServer& server_;
};

class FakeClient final : public DatabaseClient {
public:
    explicit FakeClient(FakeServer& server, bool initialised = true)
        : server_(server), initialised_(initialised) {}

    bool Initialised() const override { return initialised_; }
    std::unique_ptr<DatabaseConnection> NewConnection() override {
        return std::make_unique<FakeConnection>(server_);
    }

private:
    FakeServer& server_;
    bool initialised_;
};

// A context whose connection talks to the fake server, opened as a login whose default schema
// is dbo.
inline std::unique_ptr<db::ConnectionContext> FakeContext(FakeServer& server,
                                                          db::EngineYield* yield = nullptr) {
    auto context = std::make_unique<db::ConnectionContext>();
    context->CONN = std::make_unique<FakeConnection>(server);
    context->yield = yield;
    // The connection is not opened here; the context starts with dbo as its default schema.
    context->defaultSchema = "dbo";
    return context;
}

}  // namespace quillon::testing
