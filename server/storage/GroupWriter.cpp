#include "server/storage/GroupWriter.h"

#include <sqlite3.h>

#include <exception>
#include <optional>

#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"

namespace Korvane::Cryptsum::Server {

GroupWriter::GroupWriter(sqlite3* db, std::size_t maxGroup)
    : db_(db), maxGroup_(maxGroup < 1 ? 1 : maxGroup), thread_([this] { Loop(); }) {}

GroupWriter::~GroupWriter() {
    Stop();
}

std::string GroupWriter::Run(Job job) {
    // The caller's own flag and wake-up, so that a group's end wakes only the
    // callers in it.
    struct Reply {
        std::mutex mutex;
        std::condition_variable wake;
        bool done = false;
        std::string error;
    } reply;
    Post(std::move(job), [&reply](sqlite3*, std::string error) {
        // Notified under the lock: the caller may return, and `reply` go
        // away, as soon as it sees `done`.
        std::lock_guard lock(reply.mutex);
        reply.error = std::move(error);
        reply.done = true;
        reply.wake.notify_one();
    });
    std::unique_lock lock(reply.mutex);
    reply.wake.wait(lock, [&] { return reply.done; });
    return std::move(reply.error);
}

void GroupWriter::Post(Job job, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(Waiter{std::move(job), std::move(done), {}});
            work_.notify_one();
            return;
        }
    }
    done(nullptr, "the record writer has stopped");
}

bool GroupWriter::TryPost(Job job, Done done, std::size_t limit) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            if (queue_.size() >= limit) return false;
            queue_.push_back(Waiter{std::move(job), std::move(done), {}});
            work_.notify_one();
            return true;
        }
    }
    done(nullptr, "the record writer has stopped");
    return true;
}

void GroupWriter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::size_t GroupWriter::Groups() const {
    std::lock_guard lock(mutex_);
    return groups_;
}

std::size_t GroupWriter::Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

std::size_t GroupWriter::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupWriter::Loop() {
    std::deque<Waiter> group;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            // Everything that queued while the previous group committed, up to
            // the bound: no waiting for more, so a lone write is not delayed.
            while (!queue_.empty() && group.size() < maxGroup_) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        RunGroup(group);
        {
            std::lock_guard lock(mutex_);
            ++groups_;
            jobs_ += group.size();
        }
        // Outside the lock: a completion may post more jobs. The completions'
        // reads (each job's rank) share one snapshot of the file as it is
        // after the commit, instead of a read transaction each.
        {
            std::optional<ReadTransaction> snapshot;
            try {
                snapshot.emplace(db_);
            } catch (const std::exception&) {
                // Each read then takes its own snapshot.
            }
            for (Waiter& waiter : group) waiter.done(db_, std::move(waiter.error));
        }
        group.clear();
    }
}

void GroupWriter::RunGroup(std::deque<Waiter>& group) {
    // Every caller that was not told of its own failure gets `error`.
    auto failAll = [&](const std::string& error) {
        for (Waiter& waiter : group)
            if (waiter.error.empty()) waiter.error = error;
    };
    try {
        Statement(db_, "BEGIN IMMEDIATE").Run();
    } catch (const std::exception& e) {
        return failAll(std::string("cannot begin a group: ") + e.what());
    }
    for (Waiter& w : group) {
        Waiter* waiter = &w;
        try {
            Statement(db_, "SAVEPOINT job").Run();
        } catch (const std::exception& e) {
            waiter->error = e.what();
            continue;
        }
        try {
            waiter->job(db_);
            Statement(db_, "RELEASE job").Run();
        } catch (const std::exception& e) {
            waiter->error = e.what();
            if (waiter->error.empty()) waiter->error = "record write failed";
            sqlite3_exec(db_, "ROLLBACK TO job; RELEASE job", nullptr, nullptr, nullptr);
        } catch (...) {
            waiter->error = "record write failed";
            sqlite3_exec(db_, "ROLLBACK TO job; RELEASE job", nullptr, nullptr, nullptr);
        }
        // Some errors (disk full, I/O) make SQLite roll the whole transaction
        // back: then nothing of the group is kept, and the jobs after it must
        // not run outside a transaction.
        if (sqlite3_get_autocommit(db_) != 0)
            return failAll("the group was rolled back: " + waiter->error);
    }
    try {
        Statement(db_, "COMMIT").Run();
    } catch (const std::exception& e) {
        // A failed COMMIT may leave the transaction open; nothing of it stays.
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        const std::string error = std::string("group commit failed: ") + e.what();
        for (Waiter& waiter : group) waiter.error = error;
    }
}

}  // namespace Korvane::Cryptsum::Server
