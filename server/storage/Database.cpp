#include "server/storage/Database.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "server/storage/Migrations.h"
#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Waits for a lock held by another connection. SQLite's own timeout handler
// sleeps in steps of up to 100 ms, which under many concurrent writers gave
// writes a p99 of 100-400 ms; this one polls every 0.1 ms at first and every
// 2 ms at most, giving up after the same 5 s.
int WaitForLock(void*, int count) {
    constexpr int kStepMicros = 100;
    constexpr int kMaxDelayMicros = 2000;
    constexpr int kRampCount = kMaxDelayMicros / kStepMicros;
    // Time already waited before this call.
    const std::int64_t n = count;
    const std::int64_t waited =
        n <= kRampCount ? kStepMicros * n * (n + 1) / 2
                        : kStepMicros * std::int64_t{kRampCount} * (kRampCount + 1) / 2 +
                              (n - kRampCount) * kMaxDelayMicros;
    if (waited >= std::int64_t{kBusyTimeoutMs} * 1000) return 0;
    const int delay = std::min(kStepMicros * (count + 1), kMaxDelayMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    return 1;
}

sqlite3* OpenConnection(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = fmt::format("cannot open database {}: {}", path,
                            db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_handler(db, WaitForLock, nullptr);
    try {
        ExecuteScript(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                      "PRAGMA foreign_keys=ON;");
    } catch (const DatabaseError& e) {
        error = fmt::format("cannot configure database {}: {}", path, e.what());
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

Database::Lease::~Lease() {
    if (db_ != nullptr) owner_->Release(db_);
}

Database::~Database() {
    for (sqlite3* db : all_) {
        DropStatementCache(db);
        sqlite3_close(db);
    }
}

std::unique_ptr<Database> Database::Open(const std::string& path, int poolSize,
                                         std::string& error) {
    std::unique_ptr<Database> database(new Database());
    if (poolSize < 1) poolSize = 1;
    for (int i = 0; i < poolSize; ++i) {
        sqlite3* db = OpenConnection(path, error);
        if (db == nullptr) return nullptr;
        database->all_.push_back(db);
        database->idle_.push_back(db);
        if (i == 0) {
            try {
                database->Migrate(db);
            } catch (const DatabaseError& e) {
                error = fmt::format("cannot migrate database {}: {}", path, e.what());
                return nullptr;
            }
        }
        EnableStatementCache(db);
    }
    return database;
}

Database::Lease Database::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    sqlite3* db = idle_.back();
    idle_.pop_back();
    return Lease(this, db);
}

void Database::Release(sqlite3* db) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(db);
    }
    available_.notify_one();
}

void Database::Migrate(sqlite3* db) {
    ExecuteScript(
        db,
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INTEGER PRIMARY KEY, name TEXT NOT NULL, time_applied INTEGER NOT NULL)");
    for (const Migration& migration : Migrations()) {
        Transaction tx(db);
        Statement check(db, "SELECT 1 FROM schema_migrations WHERE version = ?1");
        check.Bind(1, static_cast<std::int64_t>(migration.version));
        if (check.Step()) continue;
        ExecuteScript(db, migration.sql);
        Statement mark(db,
                       "INSERT INTO schema_migrations (version, name, time_applied)"
                       " VALUES (?1, ?2, strftime('%s','now'))");
        mark.Bind(1, static_cast<std::int64_t>(migration.version)).Bind(2, migration.fileName);
        mark.Run();
        tx.Commit();
    }
}

int Database::SchemaVersion() {
    Lease lease = Acquire();
    Statement st(lease.Get(), "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    st.Step();
    return static_cast<int>(st.Int(0));
}

}  // namespace Korvane::Cryptsum::Server
