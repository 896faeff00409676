#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// The one writer of records: a thread with its own connection that runs the
/// jobs handed to it in groups, one write transaction and one commit for
/// every job that arrived while the previous group was being committed.
/// A caller is answered (Run returns, or Post's completion is called) only
/// once its group's commit returned, so what it was told is in the WAL file
/// and survives a crash of the process.
///
/// Each job runs inside a savepoint of the group's transaction: a job that
/// throws has its own changes undone and its caller told why, without harming
/// the others. When the transaction cannot be begun or committed, nothing of
/// the group is stored and every caller in it gets the error; the group is
/// not retried.
class GroupWriter {
  public:
    /// Work done inside a group's transaction on the writer's connection. It
    /// may read and write freely and reports its outcome through what it
    /// captured; it must not begin or end a transaction itself.
    using Job = std::function<void(sqlite3*)>;
    /// Told the job's outcome once its group is committed: empty when the job
    /// ran and its group is durable, else the error. Called on the writer's
    /// thread with its connection (null once the writer has stopped), in a
    /// read transaction that the group's completions share: it may read
    /// there, since the writer's own commits leave that connection's page
    /// cache valid, but it must not write, and it must be quick and never
    /// block, since the next group waits for it.
    using Done = std::function<void(sqlite3* db, std::string error)>;

    /// `db` is the writer's own connection (kept for the writer's lifetime,
    /// closed by its owner after Stop); `maxGroup` bounds a group's size.
    GroupWriter(sqlite3* db, std::size_t maxGroup);
    ~GroupWriter();
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    /// Runs `job` in the next group and waits until that group is committed.
    /// Empty when the job ran and its group is durable, else the error (the
    /// job's own failure, or the group's; then nothing the job did is kept).
    std::string Run(Job job);
    /// Runs `job` in the next group without waiting: `done` is told the
    /// outcome, as Run would return it, once the group is committed. After
    /// Stop, `done` is told at once that the writer has stopped.
    void Post(Job job, Done done);
    /// Post, unless `limit` jobs are already waiting: then false, and
    /// neither `job` nor `done` is called, so that a caller on a thread that
    /// must not wait can answer "busy" at once.
    bool TryPost(Job job, Done done, std::size_t limit);

    /// Finishes the queued jobs and ends the thread; later Runs fail. Safe to
    /// call twice.
    void Stop();

    /// Groups committed so far and the jobs in them (for the benchmarks and
    /// the tests of the grouping).
    std::size_t Groups() const;
    std::size_t Jobs() const;
    /// Jobs waiting for the next group.
    std::size_t Queued() const;

  private:
    struct Waiter {
        Job job;
        Done done;
        std::string error;
    };
    void Loop();
    void RunGroup(std::deque<Waiter>& group);

    sqlite3* db_;
    const std::size_t maxGroup_;
    mutable std::mutex mutex_;
    std::condition_variable work_;  // the writer waits here for jobs
    std::deque<Waiter> queue_;
    bool stopping_ = false;
    std::size_t groups_ = 0;
    std::size_t jobs_ = 0;
    std::thread thread_;
};

}  // namespace Korvane::Cryptsum::Server
