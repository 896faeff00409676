#include "server/storage/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

#include "server/storage/GroupWriter.h"
#include "server/storage/Migrations.h"
#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// What SQLite leaves of the WAL after a checkpoint that reset it, until the
// server sets its own bound.
constexpr std::int64_t kJournalSizeLimit = 16 * 1024 * 1024;
// SQLite's default page size and automatic checkpoint (in pages).
constexpr std::int64_t kPageBytes = 4096;
constexpr int kAutoCheckpointPages = 1000;
// The most records one group commit takes; more wait for the next group.
constexpr std::size_t kMaxWriteGroup = 512;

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
    // The file exists by now (Open made it when asked to), so SQLite is never
    // the one to create it.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = fmt::format("cannot open database {}: {}", path,
                            db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = fmt::format("the database {} is read-only", path);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_handler(db, WaitForLock, nullptr);
    try {
        const std::string pragmas = fmt::format(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
            "PRAGMA foreign_keys=ON; PRAGMA journal_size_limit={};",
            kJournalSizeLimit);
        ExecuteScript(db, pragmas.c_str());
    } catch (const DatabaseError& e) {
        error = fmt::format("cannot configure database {}: {}", path, e.what());
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Checks that the file can be served before SQLite opens it (opening would
// leave a shared-memory file behind), creating it with mode 0600 when asked.
// SQLite gives the WAL and shared-memory files the database file's mode.
std::string PrepareFile(const std::string& path, bool create) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return fmt::format("cannot read {}: {}", path, std::strerror(errno));
        if (!create)
            return fmt::format(
                "the database file {} does not exist (start with --create to make a new one)",
                path);
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fmt::format("cannot create {}: {}", path, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return {};
    }
    if (!S_ISREG(info.st_mode)) return fmt::format("{} is not a regular file", path);
    // No write permission bit, or no write access: the operator made it
    // read-only, even if this process could write it anyway (root).
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path)).parent_path();
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0 ||
        ::access(folder.c_str(), W_OK) != 0)
        return fmt::format("the database {} is read-only", path);
    return {};
}

}  // namespace

Database::Lease::~Lease() {
    if (db_ != nullptr) owner_->Release(db_);
}

Database::~Database() {
    if (writer_ != nullptr) writer_->Stop();
    writer_.reset();
    if (checkpointer_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            checkpointStop_ = true;
        }
        checkpointWake_.notify_all();
        checkpointer_.join();
    }
    if (checkpointDb_ != nullptr) sqlite3_close(checkpointDb_);
    for (sqlite3* db : all_) {
        DropStatementCache(db);
        sqlite3_close(db);
    }
    if (identityFd_ >= 0) ::close(identityFd_);
}

std::unique_ptr<Database> Database::Open(const std::string& path, int poolSize, bool create,
                                         std::string& error, bool migrate) {
    // SQLite's memory statistics take one process-wide mutex on every
    // allocation, which many workers then queue on; nothing here reads them.
    // Only possible before SQLite's first use (else refused, and harmless).
    static const bool unmetered = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)unmetered;
    error = PrepareFile(path, create);
    if (!error.empty()) return nullptr;
    std::unique_ptr<Database> database(new Database());
    database->path_ = path;
    database->identityFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (database->identityFd_ < 0 || ::fstat(database->identityFd_, &info) != 0) {
        error = fmt::format("cannot open {}: {}", path, std::strerror(errno));
        return nullptr;
    }
    database->device_ = info.st_dev;
    database->inode_ = info.st_ino;
    if (poolSize < 1) poolSize = 1;
    for (int i = 0; i < poolSize; ++i) {
        sqlite3* db = OpenConnection(path, error);
        if (db == nullptr) return nullptr;
        database->all_.push_back(db);
        database->idle_.push_back(db);
        if (i == 0 && migrate) {
            try {
                database->Migrate(db);
            } catch (const DatabaseError& e) {
                error = fmt::format("cannot migrate database {}: {}", path, e.what());
                return nullptr;
            }
        }
        EnableStatementCache(db);
    }
    // The record writer's own connection, with the others' settings: WAL and
    // synchronous=NORMAL, so a commit is in the WAL file before it returns
    // and survives a crash of the process. (FULL, a sync at every group
    // commit, made commits wait behind the checkpoints' syncs of the
    // database file: writes' p99 went from 3 ms to 45-120 ms.)
    sqlite3* writerDb = OpenConnection(path, error);
    if (writerDb == nullptr) return nullptr;
    database->all_.push_back(writerDb);
    EnableStatementCache(writerDb);
    database->writerDb_ = writerDb;
    database->writer_ = std::make_unique<GroupWriter>(writerDb, kMaxWriteGroup);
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

bool Database::FileIntact() {
    if (!intact_.load(std::memory_order_relaxed)) return false;
    // One stat of the path: while it names the inode opened, that inode has
    // a link, and the descriptor held open keeps its number from being
    // given to another file once it is removed.
    struct stat atPath {};
    const bool same =
        ::stat(path_.c_str(), &atPath) == 0 && atPath.st_dev == device_ && atPath.st_ino == inode_;
    if (!same) intact_ = false;
    return same;
}

std::string Database::LockForServing() {
    if (locked_) return {};
    // An advisory lock on the file itself; SQLite's own locks are of another
    // kind and do not interfere. It goes with the process, even on kill -9.
    if (::flock(identityFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return fmt::format("another server is already serving {}", path_);
        return fmt::format("cannot lock {}: {}", path_, std::strerror(errno));
    }
    locked_ = true;
    return {};
}

void Database::UnlockServing() {
    if (!locked_) return;
    ::flock(identityFd_, LOCK_UN);
    locked_ = false;
}

int Database::AfterCommit(void* self, sqlite3* db, const char* name, int pages) {
    auto* database = static_cast<Database*>(self);
    const int limit = database->walPages_.load(std::memory_order_relaxed);
    if (limit > 0 && pages >= limit) {
        // The WAL is past its bound: this writer waits (through the busy
        // handler) for the other writers and for the readers of old frames,
        // copies every frame back and restarts the log, which is then cut to
        // the size limit. A passive checkpoint, which is all SQLite does by
        // itself, never finishes while readers keep arriving, and the WAL
        // grows without end. Other writers wait meanwhile: the back-pressure
        // that keeps the bound.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    } else if (pages >= kAutoCheckpointPages) {
        if (database->checkpointDb_ == nullptr) {
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else {
            {
                std::lock_guard lock(database->checkpointMutex_);
                database->checkpointWanted_ = true;
            }
            database->checkpointWake_.notify_one();
        }
    }
    return SQLITE_OK;
}

void Database::Checkpoints() {
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWake_.wait(lock, [this] { return checkpointStop_ || checkpointWanted_; });
        if (checkpointStop_) return;
        checkpointWanted_ = false;
        lock.unlock();
        // Passive: copies what no reader still needs, while writers go on.
        sqlite3_wal_checkpoint_v2(checkpointDb_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        lock.lock();
    }
}

void Database::StartCheckpoints(std::int64_t walBytes) {
    const std::string pragma = fmt::format("PRAGMA journal_size_limit={};", walBytes);
    {
        std::lock_guard lock(mutex_);
        for (sqlite3* db : all_) {
            if (db == writerDb_) continue;
            ExecuteScript(db, pragma.c_str());
            sqlite3_wal_hook(db, &Database::AfterCommit, this);
        }
    }
    // The writer's connection belongs to its thread: set it up there.
    writer_->Run([&](sqlite3* db) {
        ExecuteScript(db, pragma.c_str());
        sqlite3_wal_hook(db, &Database::AfterCommit, this);
    });
    walPages_ = static_cast<int>(std::max<std::int64_t>(1, walBytes / kPageBytes));
    if (checkpointDb_ == nullptr) {
        std::string error;
        // Without it (a connection that cannot be opened), the commits run
        // their checkpoints themselves as before.
        checkpointDb_ = OpenConnection(path_, error);
        if (checkpointDb_ != nullptr) checkpointer_ = std::thread([this] { Checkpoints(); });
    }
}

int Database::SchemaVersion() {
    Lease lease = Acquire();
    Statement st(lease.Get(), "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    st.Step();
    return static_cast<int>(st.Int(0));
}

}  // namespace Korvane::Cryptsum::Server
