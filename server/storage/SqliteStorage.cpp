/*
 * Implements the storage interfaces for accounts, sessions, records, events, logs and push
 * messages on one SQLite Database, which the stores share by reference. Most methods lease a
 * connection, build a repository on it and add a transaction where several steps belong together.
 * Record writes take another path: higher values are posted as jobs to the database's single group
 * writer, and the answer is completed on the writer's thread after the commit. SqliteStorage owns
 * the database and the stores, and its destructor stops the writer before either goes away.
 */
#include "server/storage/SqliteStorage.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "server/ServerSettings.h"
#include "server/push/PushRepository.h"
#include "server/storage/Database.h"
#include "server/storage/GroupWriter.h"
#include "server/storage/Migrations.h"
#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/EventService.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Each public method holds its own lease until it returns, so a repository built on that
// connection must not outlive the call. InsertAccount and RenameUser turn a constraint error into
// 0 or false; other database errors go on to the caller.
class SqliteAuthStore final : public AuthStore {
  public:
    explicit SqliteAuthStore(Database& db) : db_(db) {}

    std::optional<AccountRow> FindAccount(const std::string& name) override {
        Database::Lease lease = db_.Acquire();
        return AccountRepository(lease.Get()).FindByName(name);
    }
    std::int64_t InsertAccount(const std::string& name, const std::string& passwordHash,
                               std::int64_t now) override {
        Database::Lease lease = db_.Acquire();
        try {
            return AccountRepository(lease.Get()).Insert(name, passwordHash, now);
        } catch (const DatabaseError& e) {
            if (e.IsConstraint()) return 0;
            throw;
        }
    }
    void UpdateAccountPassword(std::int64_t id, const std::string& passwordHash) override {
        Database::Lease lease = db_.Acquire();
        AccountRepository(lease.Get()).UpdatePassword(id, passwordHash);
    }

    std::optional<UserRow> FindUserByName(const std::string& username) override {
        Database::Lease lease = db_.Acquire();
        return UserRepository(lease.Get()).FindByName(username);
    }
    // The name search, the user row and the session's link to it share one transaction, so they
    // are kept together. When no free name turns up within `attempts`, 0 is returned before
    // anything is written; otherwise `user.username` holds the chosen name for the caller.
    std::int64_t CreateUser(UserRow& user, std::int64_t sessionId, std::int64_t now,
                            const NameSource& names, int attempts) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        UserRepository users(lease.Get());
        user.username = FreeName(users, names, attempts);
        if (user.username.empty()) return 0;
        const std::int64_t id = users.Insert(user, now);
        SessionRepository(lease.Get()).SetUser(sessionId, id);
        tx.Commit();
        return id;
    }
    bool RenameUser(std::int64_t id, const std::string& username) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        UserRepository users(lease.Get());
        // The same name in another case or a look-alike of another player's
        // name; one's own look-alike is fine. The unique skeletons catch a
        // rename that races this.
        if (users.NameTaken(username, id)) return false;
        try {
            users.Rename(id, username);
        } catch (const DatabaseError& e) {
            if (e.IsConstraint()) return false;
            throw;
        }
        tx.Commit();
        return true;
    }
    std::vector<std::string> FreeNames(int count, const NameSource& names, int attempts) override {
        Database::Lease lease = db_.Acquire();
        UserRepository users(lease.Get());
        std::vector<std::string> free;
        for (int i = 0; i < count; ++i) {
            std::string name = FreeName(users, names, attempts);
            if (!name.empty()) free.push_back(std::move(name));
        }
        return free;
    }
    std::size_t FillMissingSkeletons() override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        const std::size_t left = UserRepository(lease.Get()).FillMissingSkeletons();
        tx.Commit();
        return left;
    }

    // `replaced` is null when there is no earlier session to drop, and a hash that matches no row
    // is passed over. Idle sessions are swept before the insert, so opening a session also clears
    // out abandoned ones.
    std::int64_t OpenSession(const std::vector<unsigned char>* replaced,
                             const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                             std::int64_t appUserId, const SessionClient& client, std::int64_t now,
                             std::int64_t idleCutoff) override {
        Database::Lease lease = db_.Acquire();
        SessionRepository sessions(lease.Get());
        if (replaced != nullptr) {
            if (auto old = sessions.FindByTokenHash(*replaced)) sessions.Delete(old->id);
        }
        sessions.DeleteIdleBefore(idleCutoff);
        return sessions.Insert(tokenHash, appId, appUserId, client, now);
    }
    std::optional<SessionRow> FindSession(const std::vector<unsigned char>& tokenHash) override {
        Database::Lease lease = db_.Acquire();
        return SessionRepository(lease.Get()).FindByTokenHash(tokenHash);
    }
    void TouchSession(std::int64_t id, std::int64_t now) override {
        Database::Lease lease = db_.Acquire();
        SessionRepository(lease.Get()).Touch(id, now);
    }
    void DeleteSession(std::int64_t id) override {
        Database::Lease lease = db_.Acquire();
        SessionRepository(lease.Get()).Delete(id);
    }

  private:
    // Returns the first candidate that is not taken, or an empty string once `attempts` candidates
    // were all taken; callers test for empty. With `attempts` at 0 or less, `names` is not called
    // at all.
    static std::string FreeName(UserRepository& users, const NameSource& names, int attempts) {
        for (int i = 0; i < attempts; ++i) {
            std::string name = names();
            if (!users.NameTaken(name)) return name;
        }
        return {};
    }

    Database& db_;
};

// An event board takes records only from its members while it runs.
std::string EventRefusal(sqlite3* db, std::int64_t eventId, std::int64_t appUserId,
                         std::int64_t now) {
    if (eventId == 0) return {};
    EventRepository events(db);
    const std::optional<EventRow> event = events.Find(eventId);
    return EventService::RecordRefusal(event, event && events.IsMember(eventId, appUserId), now);
}

// A write travels as a shared Pending: the job fills in its outcome inside the writer's
// transaction, then Finish adds the rank after the commit and calls the caller's Done. Reads run
// on leased connections, with board lists cached per connection.
class SqliteRecordStore final : public RecordStore {
  public:
    explicit SqliteRecordStore(Database& db) : db_(db) {}

    void KeepHigher(const RecordWrite& write, Done done) override {
        auto pending = std::make_shared<Pending>();
        pending->write = write;
        {
            Database::Lease lease = db_.Acquire();
            RecordRepository records(lease.Get());
            // A value that is not higher is answered from one snapshot,
            // without the writer. The snapshot ends before the writer is asked.
            ReadTransaction read(lease.Get());
            std::optional<RecordRow> row =
                records.FindOnBoard(write.board, write.appUserId, pending->boardId);
            if (!row) pending->boardId = records.BoardId(write.board, false);
            // With 500 stored, a write of 400 or 500 is answered here with the standing row and
            // its rank, while 501 goes on to the writer. The event's rules are checked first, so a
            // refused write is given neither.
            if (row && write.value <= row->value) {
                RecordOutcome outcome;
                outcome.refusal =
                    EventRefusal(lease.Get(), write.eventId, write.appUserId, write.now);
                if (outcome.refusal.empty()) {
                    outcome.rank =
                        records.RankOf(pending->boardId, row->value, row->timeUpdated, row->id);
                    outcome.row = std::move(row);
                }
                return done(std::move(outcome));
            }
        }
        // Another write may raise the record between the snapshot and this job's turn, so
        // RecordRepository::KeepHigher compares again inside the writer's transaction. If Write
        // throws, GroupWriter undoes the job and passes the message to the completion as
        // `failure`.
        db_.Writer().Post(
            [pending](sqlite3* db) { Write(db, *pending); },
            [this, pending, done = std::move(done)](sqlite3* writerDb, std::string failure) {
                Finish(*pending, writerDb, std::move(failure), done);
            });
    }

    // Takes no leased connection on the calling thread: the session check, the board lookup and
    // the write all happen in the job. On Busy neither callback runs, so the caller must answer by
    // itself. A stopped writer gives Yes, with `done` already told of the failure.
    Queued KeepHigherInSession(const std::vector<unsigned char>& tokenHash,
                               const SessionRules& rules, RecordWrite write, Done done) override {
        auto pending = std::make_shared<Pending>();
        pending->write = std::move(write);
        pending->session.emplace(SessionCheck{tokenHash, rules});
        const bool queued = db_.Writer().TryPost(
            [this, pending](sqlite3* db) {
                // Checked here rather than by the caller, whose thread is
                // the network's: what a lost file is told is an error.
                if (!db_.FileIntact())
                    throw StorageError("the database file was removed or replaced");
                WriteInSession(db, *pending);
            },
            [this, pending, done = std::move(done)](sqlite3* writerDb, std::string failure) {
                Finish(*pending, writerDb, std::move(failure), done);
            },
            queueLimit_.load(std::memory_order_relaxed));
        return queued ? Queued::Yes : Queued::Busy;
    }

    /// The most writes that wait for the writer's next group before a write
    /// handed over by KeepHigherInSession is refused as busy.
    void SetQueueLimit(std::size_t limit) { queueLimit_.store(limit, std::memory_order_relaxed); }

    std::vector<RecordRow> Board(const std::string& board, int limit) override {
        Database::Lease lease = db_.Acquire();
        RecordRepository records(lease.Get());
        ReadTransaction read(lease.Get());
        const std::int64_t boardId = records.BoardId(board, false);
        if (boardId == 0) return {};
        // The top of a board is read far more often than it changes: each
        // connection keeps the lists it read, valid while its snapshot is of
        // the same version of the file. The version moves with every commit
        // on any connection of any process, so a list is never stale.
        unsigned version = 0;
        if (sqlite3_file_control(lease.Get(), "main", SQLITE_FCNTL_DATA_VERSION, &version) !=
            SQLITE_OK)
            return records.Board(boardId, limit);
        BoardCache& cache = CacheOf(lease.Get());
        // One version covers the whole file, so a commit to any board empties this connection's
        // cache. A new cache holds no lists, so its initial 0 may equal the file's version without
        // effect.
        if (cache.version != version) {
            cache.lists.clear();
            cache.bytes = 0;
            cache.version = version;
        }
        const auto key = std::make_pair(boardId, limit);
        if (auto it = cache.lists.find(key); it != cache.lists.end()) return it->second;
        std::vector<RecordRow> rows = records.Board(boardId, limit);
        std::size_t bytes = 0;
        for (const RecordRow& row : rows)
            bytes += sizeof row + row.name.size() + row.username.size() + row.country.size() +
                     row.data.size();
        // The limit is 2 * 1024 * 1024 = 2,097,152 bytes. With 1,900,000 held, a new list of
        // 300,000 goes over it, so the old lists are dropped and the new one is kept alone. A list
        // of 3,000,000 also empties the cache, but is returned without being kept.
        if (cache.bytes + bytes > kBoardCacheBytes) {
            cache.lists.clear();
            cache.bytes = 0;
        }
        if (bytes <= kBoardCacheBytes) {
            cache.bytes += bytes;
            cache.lists.emplace(key, rows);
        }
        return rows;
    }

    std::vector<RankedRecord> OfUser(const std::string& username, const std::string& board,
                                     int limit) override {
        Database::Lease lease = db_.Acquire();
        RecordRepository records(lease.Get());
        ReadTransaction read(lease.Get());
        std::vector<RankedRecord> found;
        const std::optional<UserRow> user = UserRepository(lease.Get()).FindByName(username);
        if (!user) return found;
        // Without a board name the user's records on all boards are listed, up to `limit`, with
        // rank 0 for not computed. With a name at most one record comes back, ranked, and `limit`
        // plays no part.
        if (board.empty()) {
            for (RecordRow& row : records.OfUser(user->id, limit))
                found.push_back({std::move(row), 0});
        } else if (const std::int64_t boardId = records.BoardId(board, false); boardId > 0) {
            if (auto row = records.Find(boardId, user->id)) {
                // The read transaction opened above is still active, so RankOf opens none of its
                // own and counts in the same snapshot the row came from.
                const std::int64_t rank =
                    records.RankOf(boardId, row->value, row->timeUpdated, row->id);
                found.push_back({std::move(*row), rank});
            }
        }
        return found;
    }

  private:
    // Lists kept per connection; a connection is used by one thread at a
    // time (its lease), so only finding its cache takes the lock.
    // What each connection keeps at most, whatever lists clients ask for:
    // the default list of a few dozen boards with short data.
    static constexpr std::size_t kBoardCacheBytes = 2 * 1024 * 1024;
    struct BoardCache {
        unsigned version = 0;
        std::size_t bytes = 0;  // of the rows kept, roughly
        std::map<std::pair<std::int64_t, int>, std::vector<RecordRow>> lists;
    };
    // The reference stays good after the lock is released: an unordered_map does not move its
    // elements when it grows, and only the thread holding the connection's lease works on that
    // entry.
    BoardCache& CacheOf(sqlite3* db) {
        std::lock_guard lock(cachesMutex_);
        return caches_[db];
    }

    // The session a write was handed over with, for the writer to check.
    struct SessionCheck {
        std::vector<unsigned char> tokenHash;
        SessionRules rules;
    };

    // A higher value on its way through the writer.
    struct Pending {
        RecordWrite write;
        std::int64_t boardId = 0;             // 0: the board is new, the writer makes it
        RecordOutcome outcome;                // filled in by the write
        std::optional<SessionCheck> session;  // unchecked yet: the writer reads it
    };

    // After the group's commit: the rank of what was stored, then the answer.
    void Finish(Pending& pending, sqlite3* writerDb, std::string failure, const Done& done) {
        RecordOutcome outcome = std::move(pending.outcome);
        outcome.failure = std::move(failure);
        // The rank is counted only for a write that was kept: a rolled-back group can still have
        // left a row in the outcome, hence the test of `failure`. An exception from Rank becomes
        // `failure` so that `done` is still called; the record itself is committed by then.
        try {
            if (outcome.failure.empty() && outcome.refusal.empty() && outcome.row)
                outcome.rank = Rank(pending, *outcome.row, writerDb);
        } catch (const std::exception& e) {
            outcome.failure = e.what();
        }
        done(std::move(outcome));
    }

    // The session's checks, as a request's are before its task, then the
    // write, all in the writer's transaction: the session's removal when it
    // expired and its last-seen time are kept with the group.
    static void WriteInSession(sqlite3* db, Pending& pending) {
        const SessionCheck& check = *pending.session;
        RecordWrite& write = pending.write;
        SessionRepository sessions(db);
        const std::optional<SessionRow> session = sessions.FindByTokenHash(check.tokenHash);
        if (session && check.rules.Expired(*session, write.now)) sessions.Delete(session->id);
        if (!session || check.rules.Expired(*session, write.now)) {
            // Refusals are returned as outcomes rather than thrown, since an exception would roll
            // the job back to its savepoint and undo the session's deletion or touch with it.
            pending.outcome.refusal = ErrorTexts::kNotAuthorized;
            return;
        }
        // The touch comes before the app user check, so a session that has no user yet still has
        // its last-seen time moved on.
        if (check.rules.NeedsTouch(*session, write.now)) sessions.Touch(session->id, write.now);
        if (session->appUserId == 0) {
            pending.outcome.refusal = ErrorTexts::kNoAppUser;
            return;
        }
        // The user and app come from the session row and overwrite whatever the caller put in the
        // write, so the record is stored under the session's own user.
        write.appUserId = session->appUserId;
        write.appId = session->appId;
        // Looked up without creating: Write makes a missing board only after the event check has
        // passed, so a refused write leaves no empty board behind.
        pending.boardId = RecordRepository(db).BoardId(write.board, false);
        Write(db, pending);
    }

    // Both ways in end here, inside the writer's transaction. The snapshot in KeepHigher checks
    // the event only for values it answers itself, which leaves the check for higher ones to this
    // method.
    static void Write(sqlite3* db, Pending& pending) {
        const RecordWrite& write = pending.write;
        pending.outcome.refusal = EventRefusal(db, write.eventId, write.appUserId, write.now);
        if (!pending.outcome.refusal.empty()) return;
        RecordRepository writing(db);
        // A board once made stays: only a new one is inserted here.
        if (pending.boardId == 0) pending.boardId = writing.BoardId(write.board, true);
        pending.outcome.improved = writing.KeepHigher(pending.boardId, write.appUserId, write.appId,
                                                      write.value, write.data, write.now);
        // Read back whether or not the value was stored. If another write got 700 in first and
        // this one is 650, `improved` is false and the row holds 700, so the caller learns the
        // standing record and its rank.
        pending.outcome.row = writing.Find(pending.boardId, write.appUserId);
    }

    // Counted after the group commit. On the writer's connection, whose page
    // cache its own commits leave valid, the answer needs no other thread; a
    // pooled connection (once the writer has stopped) would re-read the pages
    // the commit changed.
    std::int64_t Rank(const Pending& pending, const RecordRow& row, sqlite3* db) {
        std::optional<Database::Lease> lease;
        if (db == nullptr) db = lease.emplace(db_.Acquire()).Get();
        return RecordRepository(db).RankOf(pending.boardId, row.value, row.timeUpdated, row.id);
    }

    Database& db_;
    // Starts at the maximum, so no write is turned away as busy until SetQueueLimit is called.
    // Relaxed ordering is enough because the number guards no other data.
    std::atomic<std::size_t> queueLimit_{std::numeric_limits<std::size_t>::max()};
    std::mutex cachesMutex_;
    std::unordered_map<sqlite3*, BoardCache> caches_;
};

class SqliteEventStore final : public EventStore {
  public:
    explicit SqliteEventStore(Database& db) : db_(db) {}

    std::int64_t Insert(const EventRow& event) override {
        Database::Lease lease = db_.Acquire();
        return EventRepository(lease.Get()).Insert(event);
    }
    bool Update(const EventRow& event) override {
        Database::Lease lease = db_.Acquire();
        return EventRepository(lease.Get()).Update(event);
    }
    std::optional<EventRow> Find(std::int64_t id) override {
        Database::Lease lease = db_.Acquire();
        return EventRepository(lease.Get()).Find(id);
    }
    std::vector<EventRow> List(int limit) override {
        Database::Lease lease = db_.Acquire();
        return EventRepository(lease.Get()).List(limit);
    }
    std::set<std::int64_t> JoinedBy(std::int64_t appUserId) override {
        Database::Lease lease = db_.Acquire();
        return EventRepository(lease.Get()).JoinedBy(appUserId);
    }
    // The lookup, the membership test, `admit` and the insert share one transaction, which is
    // committed only for Added. `refusal` is untouched for NoEvent and AlreadyMember. `admit` runs
    // with the transaction open, so it should be quick.
    Joined Join(std::int64_t eventId, std::int64_t appUserId, std::int64_t now,
                const std::function<std::string(const EventRow&)>& admit,
                std::string& refusal) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        EventRepository events(lease.Get());
        const std::optional<EventRow> event = events.Find(eventId);
        if (!event) return Joined::NoEvent;
        if (events.IsMember(eventId, appUserId)) return Joined::AlreadyMember;
        refusal = admit(*event);
        if (!refusal.empty()) return Joined::Refused;
        events.AddMember(eventId, appUserId, now);
        tx.Commit();
        return Joined::Added;
    }

  private:
    Database& db_;
};

class SqliteLogStore final : public LogStore {
  public:
    explicit SqliteLogStore(Database& db) : db_(db) {}
    bool Insert(const LogEntry& entry) override {
        Database::Lease lease = db_.Acquire();
        return LogRepository(lease.Get()).Insert(entry);
    }

  private:
    Database& db_;
};

class SqlitePushStore final : public PushStore {
  public:
    explicit SqlitePushStore(Database& db) : db_(db) {}

    std::optional<PushDeviceRow> FindDevice(const std::vector<unsigned char>& tokenHash) override {
        Database::Lease lease = db_.Acquire();
        return PushRepository(lease.Get()).FindDevice(tokenHash);
    }
    PushDeviceRow AddDevice(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                            std::int64_t now) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        PushRepository push(lease.Get());
        PushDeviceRow device;
        // If the last message id is 41, the device is stored with cursor 41 and the same number is
        // returned, so the row and the answer agree without a read back.
        device.cursor = push.LastMessageId();
        device.timeSeen = now;
        device.id = push.InsertDevice(tokenHash, appId, device.cursor, now);
        tx.Commit();
        return device;
    }
    bool Subscribe(const std::vector<unsigned char>& tokenHash, const std::string& topic,
                   std::int64_t now) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        PushRepository push(lease.Get());
        const auto device = push.FindDevice(tokenHash);
        if (!device) return false;
        push.Subscribe(device->id, topic, push.LastMessageId(), now);
        tx.Commit();
        return true;
    }
    std::int64_t LastMessageId() override {
        Database::Lease lease = db_.Acquire();
        return PushRepository(lease.Get()).LastMessageId();
    }
    void Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now) override {
        Database::Lease lease = db_.Acquire();
        PushRepository(lease.Get()).Touch(deviceId, cursor, now);
    }
    std::vector<PushMessageRow> MessagesFor(std::int64_t deviceId, std::int64_t after,
                                            int limit) override {
        Database::Lease lease = db_.Acquire();
        return PushRepository(lease.Get()).MessagesFor(deviceId, after, limit);
    }
    void Send(PushMessageRow& message) override {
        Database::Lease lease = db_.Acquire();
        Transaction tx(lease.Get());
        PushRepository push(lease.Get());
        // Counted before the insert so that the message handed to InsertMessage carries the number
        // of subscribers at the time of sending. `devices` and `id` are set in the caller's
        // object, which is how it learns them.
        message.devices = push.CountSubscribers(message.topic);
        message.id = push.InsertMessage(message);
        tx.Commit();
    }

  private:
    Database& db_;
};

}  // namespace

struct SqliteStorage::Stores {
    explicit Stores(Database& db) : auth(db), records(db), events(db), logs(db), push(db) {}
    SqliteAuthStore auth;
    SqliteRecordStore records;
    SqliteEventStore events;
    SqliteLogStore logs;
    SqlitePushStore push;
};

// `db` must not be null, because the stores are built from *db_. That also needs db_ declared
// before stores_ in the class, as members are initialised in declaration order whatever this list
// says.
SqliteStorage::SqliteStorage(std::unique_ptr<Database> db, std::string path)
    : db_(std::move(db)), path_(std::move(path)), stores_(std::make_unique<Stores>(*db_)) {}

// Completions still queued hold a pointer to the record store, so the writer's thread has to be
// joined while that store exists. It does here, because members are destroyed after this body.
SqliteStorage::~SqliteStorage() {
    // The writer answers what it has queued before the stores go away.
    db_->Writer().Stop();
}

AuthStore& SqliteStorage::Auth() {
    return stores_->auth;
}
RecordStore& SqliteStorage::Records() {
    return stores_->records;
}
EventStore& SqliteStorage::Events() {
    return stores_->events;
}
LogStore& SqliteStorage::Logs() {
    return stores_->logs;
}
PushStore& SqliteStorage::Push() {
    return stores_->push;
}

std::string SqliteStorage::Describe() const {
    return path_;
}

bool SqliteStorage::Intact() {
    return db_->FileIntact();
}

// Empty means healthy. The file is checked first because an open connection can go on answering
// SELECT 1 after its file was unlinked or replaced on disk.
std::string SqliteStorage::Ping() {
    if (!db_->FileIntact()) return "the database file was removed or replaced";
    try {
        Database::Lease lease = db_->Acquire();
        Statement st(lease.Get(), "SELECT 1");
        st.Step();
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return {};
}

// Returns -1 with `error` set when a query fails. The migrations table is looked for first, so
// that a database without it is reported as version 0 rather than as an error.
int SqliteStorage::SchemaVersion(std::string& error) {
    try {
        Database::Lease lease = db_->Acquire();
        Statement exists(lease.Get(),
                         "SELECT 1 FROM sqlite_master WHERE type = 'table'"
                         " AND name = 'schema_migrations'");
        if (!exists.Step()) return 0;
    } catch (const DatabaseError& e) {
        error = e.what();
        return -1;
    }
    try {
        return db_->SchemaVersion();
    } catch (const DatabaseError& e) {
        error = e.what();
        return -1;
    }
}

int SqliteStorage::LatestVersion() const {
    return Migrations().empty() ? 0 : Migrations().back().version;
}

std::vector<TableRows> SqliteStorage::CountRows(std::string& error) {
    std::vector<TableRows> counts;
    try {
        Database::Lease lease = db_->Acquire();
        // One snapshot serves all the tables, so the counts fit together while writes go on. If a
        // query fails, the counts gathered so far are still returned, so the caller must look at
        // `error` first.
        ReadTransaction read(lease.Get());
        for (const std::string& table : SchemaTables()) {
            // The names are the schema's own, never input.
            Statement st(lease.Get(), "SELECT COUNT(*) FROM " + table);
            st.Step();
            counts.push_back({table, st.Int(0)});
        }
    } catch (const DatabaseError& e) {
        error = e.what();
    }
    return counts;
}

std::string SqliteStorage::BeginServing(const ServerSettings& settings) {
    // The lock comes first: if it is not obtained, the error is returned and neither the
    // checkpoints nor the queue limit are set up.
    if (std::string error = db_->LockForServing(); !error.empty()) return error;
    db_->StartCheckpoints(settings.walCheckpointBytes);
    stores_->records.SetQueueLimit(settings.queueLimit);
    return {};
}

void SqliteStorage::EndServing() {
    db_->UnlockServing();
}

std::string SqliteStorage::Summary() {
    // The counters are read under separate locks, so a group that ends in between shows in one
    // only. 12 jobs in 5 groups print as 2.4 a commit, and 0 groups as 0.0 without a division.
    const std::size_t groups = db_->Writer().Groups();
    const std::size_t records = db_->Writer().Jobs();
    return fmt::format("record writes: {} in {} group commits ({:.1f} a commit)", records, groups,
                       groups > 0 ? static_cast<double>(records) / groups : 0.0);
}

}  // namespace Korvane::Cryptsum::Server
