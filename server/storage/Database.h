#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// The server's SQLite file: a small pool of connections (WAL journal, busy
/// timeout, foreign keys on), one lent to each request for its duration, so
/// that no connection is used by two threads at once.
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

    /// Opens (creating when needed) the file with `poolSize` connections and
    /// applies the pending migrations. Returns null and fills `error` on failure.
    static std::unique_ptr<Database> Open(const std::string& path, int poolSize,
                                          std::string& error);

    /// Waits until a connection is free.
    Lease Acquire();

    /// The highest migration version applied to the file.
    int SchemaVersion();

  private:
    Database() = default;
    void Release(sqlite3* db);
    void Migrate(sqlite3* db);

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<sqlite3*> idle_;
    std::vector<sqlite3*> all_;
};

}  // namespace Korvane::Cryptsum::Server
