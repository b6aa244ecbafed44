#pragma once

// The window's thread as the database worker sees it, for tests without a window layer: posted
// tasks wait until the test runs them; and a gate that holds a job on the worker.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "db/database_worker.h"

namespace quillon::testing {

// The window's thread as the worker sees it: posted tasks wait here until the test runs them.
class PostedTasks {
public:
    db::DatabaseWorker::Post Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            posted_.notify_all();
        };
    }
    // Waits for `count` tasks to be posted (or ten seconds), without running them.
    bool WaitForPosted(std::size_t count) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, std::chrono::seconds(10),
                                [&] { return tasks_.size() >= count; });
    }
    // Runs the tasks posted so far, in order.
    void RunPosted() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) {
            task();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

// A job that holds the worker until the gate opens: by the test, or by the connection's cancel.
class Gate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Enter() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

}  // namespace quillon::testing
