#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

class GroupWriter;

/// The server's SQLite file: a small pool of connections (WAL journal, busy
/// timeout, foreign keys on), one lent to each request for its duration, so
/// that no connection is used by two threads at once. It also watches the
/// file: it keeps the WAL bounded, tells when the file was removed or
/// replaced under it, and takes the lock that keeps a second server away.
/// Records are written by one writer on a connection of its own (see
/// GroupWriter); a caller is answered after its group's commit.
class Database {
  public:
    /// A connection on loan; goes back to the pool when destroyed.
    class Lease {
      public:
        Lease(Database* owner, sqlite3* db) : owner_(owner), db_(db) {}
        ~Lease();
        Lease(Lease&& other) noexcept : owner_(other.owner_), db_(other.db_) {
            other.db_ = nullptr;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;

        sqlite3* Get() const { return db_; }

      private:
        Database* owner_;
        sqlite3* db_;
    };

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens the file with `poolSize` connections and applies the pending
    /// migrations. A missing file is created (mode 0600, as are its WAL and
    /// shared-memory files) only when `create`; a file that cannot be written
    /// is refused before SQLite touches it. Returns null and fills `error` on
    /// failure. Without `migrate` the schema is left as it is (for a check).
    static std::unique_ptr<Database> Open(const std::string& path, int poolSize, bool create,
                                          std::string& error, bool migrate = true);

    /// False once the file at the path is no longer the one opened (removed,
    /// or replaced by another file); stays false.
    bool FileIntact();
    /// Takes the exclusive lock that marks the file as served. Empty on
    /// success, else why not (another server holds it).
    std::string LockForServing();
    void UnlockServing();
    /// Bounds the WAL: a commit that leaves it past `walBytes` checkpoints it
    /// completely and restarts it, and a restarted WAL is cut to `walBytes`.
    /// The ordinary checkpoints (every 1,000 pages) run on a thread of their
    /// own, so that no commit waits for them. Call before the connections
    /// are lent out.
    void StartCheckpoints(std::int64_t walBytes);

    /// Waits until a connection is free.
    Lease Acquire();

    /// The record writer, on a connection of its own.
    GroupWriter& Writer() { return *writer_; }

    /// The highest migration version applied to the file.
    int SchemaVersion();

  private:
    Database() = default;
    void Release(sqlite3* db);
    void Migrate(sqlite3* db);
    static int AfterCommit(void* self, sqlite3* db, const char* name, int pages);
    void Checkpoints();

    std::string path_;
    int identityFd_ = -1;  // the opened file, for its identity and the lock
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::atomic<bool> intact_{true};
    bool locked_ = false;
    std::atomic<int> walPages_{0};  // 0: SQLite's own automatic checkpoints only

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<sqlite3*> idle_;
    std::vector<sqlite3*> all_;
    sqlite3* writerDb_ = nullptr;  // also in all_, never in idle_
    std::unique_ptr<GroupWriter> writer_;

    // The background checkpoints: asked for by a commit, run on their own
    // connection.
    sqlite3* checkpointDb_ = nullptr;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointWanted_ = false;
    bool checkpointStop_ = false;
    std::thread checkpointer_;
};

}  // namespace Korvane::Cryptsum::Server
