#include "server/storage/postgres/PgStorage.h"

#include "server/storage/postgres/PgAccountRepository.h"
#include "server/storage/postgres/PgDatabase.h"
#include "server/storage/postgres/PgEventRepository.h"
#include "server/storage/postgres/PgLogRepository.h"
#include "server/storage/postgres/PgMigrations.h"
#include "server/storage/postgres/PgPushRepository.h"
#include "server/storage/postgres/PgRecordRepository.h"
#include "server/storage/postgres/PgSessionRepository.h"
#include "server/storage/postgres/PgUserRepository.h"
#include "server/tasks/EventService.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Runs `body` in one transaction; a failure is raised as StorageError. The
// body may run more than once (PgDatabase::Run), so it sets its results
// afresh each time.
void Transact(PgDatabase& db, PgIsolation isolation,
              const std::function<void(PgTransaction&)>& body) {
    const PgStatus status = db.Run(isolation, body);
    if (!status.ok) throw StorageError(status.error);
}

constexpr PgIsolation kRc = PgIsolation::ReadCommitted;
// One statement that may run twice: a read, or a write that gives the same
// outcome again.
constexpr PgIsolation kOne = PgIsolation::SingleStatement;

class PgAuthStore final : public AuthStore {
  public:
    explicit PgAuthStore(PgDatabase& db) : db_(db) {}

    std::optional<AccountRow> FindAccount(const std::string& name) override {
        std::optional<AccountRow> found;
        Transact(db_, kOne,
                 [&](PgTransaction& tx) { found = PgAccountRepository(tx).FindByName(name); });
        return found;
    }
    std::int64_t InsertAccount(const std::string& name, const std::string& passwordHash,
                               std::int64_t now) override {
        std::int64_t id = 0;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            id = PgAccountRepository(tx).Insert(name, passwordHash, now);
        });
        return id;
    }
    void UpdateAccountPassword(std::int64_t id, const std::string& passwordHash) override {
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgAccountRepository(tx).UpdatePassword(id, passwordHash);
        });
    }

    std::optional<UserRow> FindUserByName(const std::string& username) override {
        std::optional<UserRow> found;
        Transact(db_, kOne,
                 [&](PgTransaction& tx) { found = PgUserRepository(tx).FindByName(username); });
        return found;
    }
    std::int64_t CreateUser(UserRow& user, std::int64_t sessionId, std::int64_t now,
                            const NameSource& names, int attempts) override {
        std::int64_t id = 0;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            id = 0;
            PgUserRepository users(tx);
            // A name that another instance takes between the look and the
            // insert is refused by the unique indexes; the next one is tried.
            for (int i = 0; i < attempts && id == 0; ++i) {
                user.username = names();
                if (!users.NameTaken(user.username)) id = users.Insert(user, now);
            }
            if (id == 0) {
                user.username.clear();
                return;
            }
            PgSessionRepository(tx).SetUser(sessionId, id);
        });
        return id;
    }
    bool RenameUser(std::int64_t id, const std::string& username) override {
        bool renamed = false;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgUserRepository users(tx);
            renamed = !users.NameTaken(username, id) && users.Rename(id, username);
        });
        return renamed;
    }
    std::vector<std::string> FreeNames(int count, const NameSource& names, int attempts) override {
        std::vector<std::string> free;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            free.clear();
            PgUserRepository users(tx);
            for (int i = 0; i < count; ++i) {
                for (int tried = 0; tried < attempts; ++tried) {
                    std::string name = names();
                    if (!users.NameTaken(name)) {
                        free.push_back(std::move(name));
                        break;
                    }
                }
            }
        });
        return free;
    }
    std::size_t FillMissingSkeletons() override {
        std::size_t left = 0;
        Transact(db_, kRc,
                 [&](PgTransaction& tx) { left = PgUserRepository(tx).FillMissingSkeletons(); });
        return left;
    }

    std::int64_t OpenSession(const std::vector<unsigned char>* replaced,
                             const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                             std::int64_t appUserId, const SessionClient& client, std::int64_t now,
                             std::int64_t idleCutoff) override {
        std::int64_t id = 0;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgSessionRepository sessions(tx);
            if (replaced != nullptr) {
                if (auto old = sessions.FindByTokenHash(*replaced)) sessions.Delete(old->id);
            }
            sessions.DeleteIdleBefore(idleCutoff);
            id = sessions.Insert(tokenHash, appId, appUserId, client, now);
        });
        return id;
    }
    std::optional<SessionRow> FindSession(const std::vector<unsigned char>& tokenHash) override {
        std::optional<SessionRow> found;
        Transact(db_, kOne, [&](PgTransaction& tx) {
            found = PgSessionRepository(tx).FindByTokenHash(tokenHash);
        });
        return found;
    }
    void TouchSession(std::int64_t id, std::int64_t now) override {
        Transact(db_, kOne, [&](PgTransaction& tx) { PgSessionRepository(tx).Touch(id, now); });
    }
    void DeleteSession(std::int64_t id) override {
        Transact(db_, kOne, [&](PgTransaction& tx) { PgSessionRepository(tx).Delete(id); });
    }

  private:
    PgDatabase& db_;
};

// The refusal of an event's board for this player now, read under a share
// lock on the event, so that an edit ending it waits for this write.
std::string EventRefusal(PgTransaction& tx, std::int64_t eventId, std::int64_t appUserId,
                         std::int64_t now) {
    if (eventId == 0) return {};
    PgEventRepository events(tx);
    const std::optional<EventRow> event = events.FindAndHold(eventId);
    return EventService::RecordRefusal(event, event && events.IsMember(eventId, appUserId), now);
}

class PgRecordStore final : public RecordStore {
  public:
    explicit PgRecordStore(PgDatabase& db) : db_(db) {}

    void KeepHigher(const RecordWrite& write, Done done) override {
        RecordOutcome outcome;
        const PgStatus status = db_.Run(kRc, [&](PgTransaction& tx) {
            outcome = RecordOutcome();
            PgRecordRepository records(tx);
            outcome.refusal = EventRefusal(tx, write.eventId, write.appUserId, write.now);
            if (!outcome.refusal.empty()) return;
            std::int64_t boardId = records.BoardId(write.board, false);
            std::optional<RecordRow> row;
            if (boardId > 0) row = records.Find(boardId, write.appUserId);
            if (!row || write.value > row->value) {
                // KeepHigher locks the record and compares again with what is
                // committed, so a concurrent higher write on another instance
                // is never overwritten by this lower one.
                if (boardId == 0) boardId = records.BoardId(write.board, true);
                outcome.improved = records.KeepHigher(boardId, write.appUserId, write.appId,
                                                      write.value, write.data, write.now);
                row = records.Find(boardId, write.appUserId);
            }
            if (!row) return;
            // Counted in this transaction: its own write and every one
            // committed before.
            outcome.rank = records.RankOf(boardId, row->value, row->timeUpdated, row->id);
            outcome.row = std::move(row);
        });
        if (!status.ok) {
            outcome = RecordOutcome();
            outcome.failure = status.error;
        }
        done(std::move(outcome));
    }

    std::vector<RecordRow> Board(const std::string& board, int limit) override {
        std::vector<RecordRow> rows;
        Transact(db_, PgIsolation::RepeatableRead, [&](PgTransaction& tx) {
            PgRecordRepository records(tx);
            const std::int64_t boardId = records.BoardId(board, false);
            rows = boardId == 0 ? std::vector<RecordRow>() : records.Board(boardId, limit);
        });
        return rows;
    }

    std::vector<RankedRecord> OfUser(const std::string& username, const std::string& board,
                                     int limit) override {
        std::vector<RankedRecord> found;
        // One snapshot: the record and its rank agree.
        Transact(db_, PgIsolation::RepeatableRead, [&](PgTransaction& tx) {
            found.clear();
            PgRecordRepository records(tx);
            const std::optional<UserRow> user = PgUserRepository(tx).FindByName(username);
            if (!user) return;
            if (board.empty()) {
                for (RecordRow& row : records.OfUser(user->id, limit))
                    found.push_back({std::move(row), 0});
            } else if (const std::int64_t boardId = records.BoardId(board, false); boardId > 0) {
                if (auto row = records.Find(boardId, user->id)) {
                    const std::int64_t rank =
                        records.RankOf(boardId, row->value, row->timeUpdated, row->id);
                    found.push_back({std::move(*row), rank});
                }
            }
        });
        return found;
    }

  private:
    PgDatabase& db_;
};

class PgEventStore final : public EventStore {
  public:
    explicit PgEventStore(PgDatabase& db) : db_(db) {}

    std::int64_t Insert(const EventRow& event) override {
        std::int64_t id = 0;
        Transact(db_, kRc, [&](PgTransaction& tx) { id = PgEventRepository(tx).Insert(event); });
        return id;
    }
    bool Update(const EventRow& event) override {
        bool updated = false;
        Transact(db_, kRc,
                 [&](PgTransaction& tx) { updated = PgEventRepository(tx).Update(event); });
        return updated;
    }
    std::optional<EventRow> Find(std::int64_t id) override {
        std::optional<EventRow> found;
        Transact(db_, kOne, [&](PgTransaction& tx) { found = PgEventRepository(tx).Find(id); });
        return found;
    }
    std::vector<EventRow> List(int limit) override {
        std::vector<EventRow> events;
        Transact(db_, kOne, [&](PgTransaction& tx) { events = PgEventRepository(tx).List(limit); });
        return events;
    }
    std::set<std::int64_t> JoinedBy(std::int64_t appUserId) override {
        std::set<std::int64_t> ids;
        Transact(db_, kOne,
                 [&](PgTransaction& tx) { ids = PgEventRepository(tx).JoinedBy(appUserId); });
        return ids;
    }
    Joined Join(std::int64_t eventId, std::int64_t appUserId, std::int64_t now,
                const std::function<std::string(const EventRow&)>& admit,
                std::string& refusal) override {
        Joined joined = Joined::NoEvent;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            refusal.clear();
            PgEventRepository events(tx);
            const std::optional<EventRow> event = events.FindAndHold(eventId);
            if (!event) {
                joined = Joined::NoEvent;
            } else if (events.IsMember(eventId, appUserId)) {
                joined = Joined::AlreadyMember;
            } else if (refusal = admit(*event); !refusal.empty()) {
                joined = Joined::Refused;
            } else {
                // Another instance joining the same player at once stores
                // the one row; either way the player is a member now.
                joined = events.AddMember(eventId, appUserId, now) ? Joined::Added
                                                                   : Joined::AlreadyMember;
            }
        });
        return joined;
    }

  private:
    PgDatabase& db_;
};

class PgLogStore final : public LogStore {
  public:
    explicit PgLogStore(PgDatabase& db) : db_(db) {}
    bool Insert(const LogEntry& entry) override {
        bool stored = false;
        Transact(db_, kRc, [&](PgTransaction& tx) { stored = PgLogRepository(tx).Insert(entry); });
        return stored;
    }

  private:
    PgDatabase& db_;
};

class PgPushStore final : public PushStore {
  public:
    explicit PgPushStore(PgDatabase& db) : db_(db) {}

    std::optional<PushDeviceRow> FindDevice(const std::vector<unsigned char>& tokenHash) override {
        std::optional<PushDeviceRow> found;
        Transact(db_, kOne,
                 [&](PgTransaction& tx) { found = PgPushRepository(tx).FindDevice(tokenHash); });
        return found;
    }
    PushDeviceRow AddDevice(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                            std::int64_t now) override {
        PushDeviceRow device;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgPushRepository push(tx);
            device.cursor = push.LastMessageId();
            device.timeSeen = now;
            device.id = push.InsertDevice(tokenHash, appId, device.cursor, now);
        });
        return device;
    }
    bool Subscribe(const std::vector<unsigned char>& tokenHash, const std::string& topic,
                   std::int64_t now) override {
        bool found = false;
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgPushRepository push(tx);
            const auto device = push.FindDevice(tokenHash);
            found = device.has_value();
            if (found) push.Subscribe(device->id, topic, push.LastMessageId(), now);
        });
        return found;
    }
    std::int64_t LastMessageId() override {
        std::int64_t id = 0;
        Transact(db_, kOne, [&](PgTransaction& tx) { id = PgPushRepository(tx).LastMessageId(); });
        return id;
    }
    void Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now) override {
        Transact(db_, kOne,
                 [&](PgTransaction& tx) { PgPushRepository(tx).Touch(deviceId, cursor, now); });
    }
    std::vector<PushMessageRow> MessagesFor(std::int64_t deviceId, std::int64_t after,
                                            int limit) override {
        std::vector<PushMessageRow> rows;
        Transact(db_, kOne, [&](PgTransaction& tx) {
            rows = PgPushRepository(tx).MessagesFor(deviceId, after, limit);
        });
        return rows;
    }
    void Send(PushMessageRow& message) override {
        Transact(db_, kRc, [&](PgTransaction& tx) {
            PgPushRepository push(tx);
            push.LockForSend();
            message.devices = push.CountSubscribers(message.topic);
            message.id = push.InsertMessage(message);
        });
    }

  private:
    PgDatabase& db_;
};

}  // namespace

struct PgStorage::Stores {
    explicit Stores(PgDatabase& db) : auth(db), records(db), events(db), logs(db), push(db) {}
    PgAuthStore auth;
    PgRecordStore records;
    PgEventStore events;
    PgLogStore logs;
    PgPushStore push;
};

std::unique_ptr<PgStorage> PgStorage::Open(const std::string& url, int poolSize, bool migrate,
                                           std::string& error) {
    PgDatabase::Options options;
    options.poolSize = std::max(1, poolSize);
    options.migrate = migrate;
    std::unique_ptr<PgDatabase> db = PgDatabase::Open(url, options, error);
    if (db == nullptr) {
        // The connection library's message may quote the URL.
        for (std::size_t at = error.find(url); at != std::string::npos; at = error.find(url))
            error.replace(at, url.size(), MaskPassword(url));
        return nullptr;
    }
    std::unique_ptr<PgStorage> storage(new PgStorage());
    storage->db_ = std::move(db);
    storage->url_ = url;
    storage->stores_ = std::make_unique<Stores>(*storage->db_);
    return storage;
}

PgStorage::~PgStorage() = default;

AuthStore& PgStorage::Auth() {
    return stores_->auth;
}
RecordStore& PgStorage::Records() {
    return stores_->records;
}
EventStore& PgStorage::Events() {
    return stores_->events;
}
LogStore& PgStorage::Logs() {
    return stores_->logs;
}
PushStore& PgStorage::Push() {
    return stores_->push;
}

std::string PgStorage::Describe() const {
    return MaskPassword(url_);
}

std::string PgStorage::Ping() {
    // Two tries: a pooled connection that the database closed meanwhile (a
    // restart) is replaced once before the instance calls itself unhealthy.
    const PgStatus status = db_->Run(
        kOne, [](PgTransaction& tx) { tx.Exec("SELECT 1"); }, 2);
    return status.ok ? std::string() : status.error;
}

int PgStorage::SchemaVersion(std::string& error) {
    return db_->SchemaVersion(&error);
}

int PgStorage::LatestVersion() const {
    return PostgresMigrations().empty() ? 0 : PostgresMigrations().back().version;
}

std::vector<TableRows> PgStorage::CountRows(std::string& error) {
    std::vector<TableRows> counts;
    // One snapshot for every table.
    const PgStatus status = db_->Run(PgIsolation::RepeatableRead, [&](PgTransaction& tx) {
        counts.clear();
        for (const std::string& table : SchemaTables())
            // The names are the schema's own, never input.
            counts.push_back({table, tx.Exec("SELECT COUNT(*) FROM " + table).Int(0, 0)});
    });
    if (!status.ok) error = status.error;
    return counts;
}

std::string PgStorage::BeginServing(const ServerSettings&) {
    // Several instances serve one database: nothing to hold.
    return {};
}

void PgStorage::EndServing() {}

}  // namespace Korvane::Cryptsum::Server
