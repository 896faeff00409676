#include "server/storage/postgres/PgStorage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "server/ServerSettings.h"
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

// Session reads of one instance that run at once (see PgSessionReader): two
// keep the reads that wait gathered into few statements (3.5 to 3.8 a
// statement under load) while the second hides the first's round trip; one
// more gave smaller batches and more database CPU a read.
constexpr int kReadSlots = 2;
// One statement that may run twice: a read, or a write that gives the same
// outcome again.
constexpr PgIsolation kOne = PgIsolation::SingleStatement;

// Reads of a session with its player's record, asked for by several workers
// at once, run as one statement over arrays: the database sets up one plan
// run and one round trip for all of them instead of one each. No request
// waits for others to arrive: one that finds a statement slot free runs at
// once with whatever is waiting (alone, as the single statement); while
// every slot is busy, the requests that come gather for the next. Each
// answer comes from a statement that began after its request was made, so
// it sees every write committed before, as the request's own read would;
// nothing is kept from one statement to the next.
class PgSessionReader {
  public:
    using Answer = PgRecordRepository::SessionWithRanked;

    PgSessionReader(PgDatabase& db, int slots) : db_(db), slots_(slots) {}

    /// The session and the record; a storage failure is raised as
    /// StorageError.
    Answer Read(const std::vector<unsigned char>& tokenHash, const std::string& board) {
        Request request{tokenHash, board};
        std::unique_lock lock(mutex_);
        pending_.push_back(&request);
        while (!request.done) {
            if (!request.taken && running_ < slots_) {
                std::vector<Request*> batch;
                batch.swap(pending_);
                for (Request* taken : batch) taken->taken = true;
                ++running_;
                lock.unlock();
                Run(batch);
                lock.lock();
                --running_;
                ++statements_;
                reads_ += batch.size();
                for (Request* answered : batch) answered->done = true;
                changed_.notify_all();
            } else {
                changed_.wait(lock);
            }
        }
        if (!request.error.empty()) throw StorageError(request.error);
        return std::move(request.answer);
    }

    std::string Summary() const {
        std::lock_guard lock(mutex_);
        return fmt::format("session reads: {} in {} statements ({:.1f} a statement)", reads_,
                           statements_,
                           statements_ > 0 ? static_cast<double>(reads_) / statements_ : 0.0);
    }

  private:
    struct Request {
        const std::vector<unsigned char>& tokenHash;
        const std::string& board;
        bool taken = false;
        bool done = false;
        Answer answer;
        std::string error;
    };

    void Run(const std::vector<Request*>& batch) {
        const PgStatus status = db_.Run(PgIsolation::SingleStatement, [&](PgTransaction& tx) {
            PgRecordRepository records(tx);
            if (batch.size() == 1) {
                Answer& one = batch.front()->answer;
                one = Answer();
                one.session = records.FindSessionWithRanked(
                    batch.front()->tokenHash, batch.front()->board, one.boardId, one.ranked);
                return;
            }
            std::vector<std::pair<std::vector<unsigned char>, std::string>> lookups;
            lookups.reserve(batch.size());
            for (const Request* request : batch)
                lookups.emplace_back(request->tokenHash, request->board);
            std::vector<Answer> answers = records.FindSessionsWithRanked(lookups);
            for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->answer = std::move(answers[i]);
        });
        if (!status.ok) {
            for (Request* request : batch) request->error = status.error;
        }
    }

    PgDatabase& db_;
    const int slots_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request*> pending_;
    int running_ = 0;
    std::size_t statements_ = 0;
    std::size_t reads_ = 0;
};

class PgAuthStore final : public AuthStore {
  public:
    PgAuthStore(PgDatabase& db, int readSlots) : db_(db), reader_(db, readSlots) {}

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
    std::optional<SessionRow> FindSessionWithRecord(const std::vector<unsigned char>& tokenHash,
                                                    const std::string& board,
                                                    KnownRecord& known) override {
        if (board.empty()) return FindSession(tokenHash);
        PgSessionReader::Answer found = reader_.Read(tokenHash, board);
        known = KnownRecord();
        if (found.session && found.session->appUserId != 0) {
            known.read = true;
            known.board = board;
            known.boardId = found.boardId;
            known.appUserId = found.session->appUserId;
            if (found.ranked) {
                known.row = std::move(found.ranked->first);
                known.rank = found.ranked->second;
            }
        }
        return found.session;
    }
    void TouchSession(std::int64_t id, std::int64_t now) override {
        Transact(db_, kOne, [&](PgTransaction& tx) { PgSessionRepository(tx).Touch(id, now); });
    }
    void DeleteSession(std::int64_t id) override {
        Transact(db_, kOne, [&](PgTransaction& tx) { PgSessionRepository(tx).Delete(id); });
    }

    std::string Summary() const { return reader_.Summary(); }

  private:
    PgDatabase& db_;
    PgSessionReader reader_;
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

// The one record writer of an instance: a thread with its own connection
// that applies, in one commit, every write that arrived while the previous
// group was committing, and answers each caller after that commit with its
// record and rank. The writes, the count moves and the ranks are one
// statement (PgRecordRepository::KeepHigherRanked), which for a group to
// existing boards and to no event is the whole transaction.
//
// Locks are taken in one order by every group on every instance, so that two
// groups never wait for each other in a circle: the events' share locks by
// event id, then the boards made on the way by name, then the records by
// (board, player), then the count rows by (board, level, bucket). Each record
// is compared under its lock with the value committed before, so "a lower or
// equal value leaves the record alone" holds across instances as for a single
// write; two writes of one player in one group are compared in the order they
// arrived, and both are answered with the record and rank as the group left
// them.
class PgRecordWriter {
  public:
    PgRecordWriter(PgDatabase& db, std::size_t maxGroup) : db_(db), maxGroup_(maxGroup) {}
    ~PgRecordWriter() { Stop(); }
    PgRecordWriter(const PgRecordWriter&) = delete;
    PgRecordWriter& operator=(const PgRecordWriter&) = delete;

    void Post(const RecordWrite& write, RecordStore::Done done) {
        Job job{write, {}, SessionRules(), std::move(done)};
        Enqueue(job, std::numeric_limits<std::size_t>::max());
    }

    /// A write whose player is read from the session with this token hash,
    /// in the group's statement. False (nothing done, `done` not called) when
    /// `limit` writes already wait.
    bool PostInSession(RecordWrite write, const std::vector<unsigned char>& tokenHash,
                       const SessionRules& rules, RecordStore::Done done, std::size_t limit) {
        Job job{std::move(write), tokenHash, rules, std::move(done)};
        return Enqueue(job, limit);
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

    std::size_t Groups() const {
        std::lock_guard lock(mutex_);
        return groups_;
    }
    std::size_t Writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }

  private:
    struct Job {
        RecordWrite write;
        std::vector<unsigned char> sessionHash;  // empty: the player is given
        SessionRules rules;
        RecordStore::Done done;
    };

    bool Enqueue(Job& job, std::size_t limit) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                if (queue_.size() >= limit) return false;
                if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
                queue_.push_back(std::move(job));
                wake_.notify_one();
                return true;
            }
        }
        RecordOutcome outcome;
        outcome.failure = "the record writer has stopped";
        job.done(std::move(outcome));
        return true;
    }

    void Loop() {
        for (;;) {
            std::vector<Job> group;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, and nothing left
                while (!queue_.empty() && group.size() < maxGroup_) {
                    group.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                }
            }
            bool unknown = false;
            std::vector<RecordOutcome> outcomes = Apply(group, unknown);
            if (group.size() > 1 && !outcomes.front().failure.empty() && !unknown) {
                // One write that the database refuses fails its group: the
                // others are stored one at a time, so that only it fails.
                // (Not a group whose commit may have happened: storing its
                // writes again would answer them "not updated".)
                for (std::size_t i = 0; i < group.size(); ++i)
                    outcomes[i] = std::move(Apply({group[i]}, unknown).front());
            }
            {
                std::lock_guard lock(mutex_);
                ++groups_;
                writes_ += group.size();
            }
            for (std::size_t i = 0; i < group.size(); ++i) group[i].done(std::move(outcomes[i]));
        }
    }

    // The group's outcomes; `unknown` tells whether a failed group may have
    // been committed all the same.
    std::vector<RecordOutcome> Apply(const std::vector<Job>& group, bool& unknown) {
        std::vector<RecordOutcome> outcomes(group.size());
        // The lock order (see above): events first. A write with its session
        // unchecked is never to an event's board (KeepHigherInSession leaves
        // those to the ordinary way), so its player is known here.
        std::vector<std::size_t> byEvent;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i].write.eventId != 0) byEvent.push_back(i);
        std::stable_sort(byEvent.begin(), byEvent.end(), [&](std::size_t a, std::size_t b) {
            return group[a].write.eventId < group[b].write.eventId;
        });
        // A group without an event's board is one statement that commits by
        // itself: one round trip for the sessions, the new boards, the writes,
        // the counts and the answers' ranks. An event's refusal, read under
        // the event's share lock, needs a transaction around it.
        // Not run twice after a lost connection: the second run would find
        // the first's values stored and answer "not updated".
        const PgIsolation level = byEvent.empty() ? PgIsolation::SingleWrite : kRc;
        const PgStatus status = db_.Run(level, [&](PgTransaction& tx) {
            for (RecordOutcome& outcome : outcomes) outcome = RecordOutcome();
            for (std::size_t i : byEvent) {
                const RecordWrite& write = group[i].write;
                outcomes[i].refusal = EventRefusal(tx, write.eventId, write.appUserId, write.now);
            }
            std::vector<std::size_t> applied;
            std::vector<PgRecordRepository::GroupWrite> writes;
            for (std::size_t i = 0; i < group.size(); ++i) {
                const Job& job = group[i];
                const RecordWrite& write = job.write;
                if (!outcomes[i].refusal.empty()) continue;
                applied.push_back(i);
                // A board, once made, keeps its id: the one read with the
                // session saves looking it up.
                const bool known = job.sessionHash.empty() && write.known.read &&
                                   write.known.board == write.board && write.known.boardId > 0;
                writes.push_back({known ? write.known.boardId : 0, write.appUserId, write.appId,
                                  write.value, write.data, write.now, write.board, job.sessionHash,
                                  job.rules});
            }
            std::vector<PgRecordRepository::GroupOutcome> done =
                PgRecordRepository(tx).KeepHigherRanked(writes);
            for (std::size_t w = 0; w < writes.size(); ++w) {
                RecordOutcome& outcome = outcomes[applied[w]];
                outcome.refusal = std::move(done[w].refusal);
                outcome.improved = done[w].improved;
                if (done[w].ranked) {
                    outcome.row = std::move(done[w].ranked->first);
                    outcome.rank = done[w].ranked->second;
                }
            }
        });
        unknown = status.outcomeUnknown;
        if (!status.ok) {
            for (RecordOutcome& outcome : outcomes) {
                outcome = RecordOutcome();
                outcome.failure = status.error;
            }
        }
        return outcomes;
    }

    PgDatabase& db_;
    const std::size_t maxGroup_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
    std::size_t groups_ = 0;
    std::size_t writes_ = 0;
};

class PgRecordStore final : public RecordStore {
  public:
    PgRecordStore(PgDatabase& db, PgDatabase& writerDb) : db_(db), writer_(writerDb, kMaxGroup) {}

    void KeepHigher(const RecordWrite& write, Done done) override {
        // A value that is not higher than the stored one is answered from one
        // read: the record and its rank in one statement. Everything else
        // (and every write to an event's board, whose refusal is checked
        // under the event's lock) goes to the writer, which compares again
        // under the record's lock.
        // The record read with the session, when it was, serves as that read.
        if (write.eventId == 0) {
            std::optional<std::pair<RecordRow, std::int64_t>> found;
            const KnownRecord& known = write.known;
            if (known.read && known.board == write.board && known.appUserId == write.appUserId) {
                if (known.row) found = std::make_pair(*known.row, known.rank);
            } else {
                const PgStatus status = db_.Run(kOne, [&](PgTransaction& tx) {
                    found = PgRecordRepository(tx).FindRanked(write.board, write.appUserId);
                });
                if (!status.ok) {
                    RecordOutcome outcome;
                    outcome.failure = status.error;
                    return done(std::move(outcome));
                }
            }
            if (found && write.value <= found->first.value) {
                RecordOutcome outcome;
                outcome.row = std::move(found->first);
                outcome.rank = found->second;
                return done(std::move(outcome));
            }
        }
        writer_.Post(write, std::move(done));
    }

    Queued KeepHigherInSession(const std::vector<unsigned char>& tokenHash,
                               const SessionRules& rules, RecordWrite write, Done done) override {
        // An event's board refuses by the player's membership, read under the
        // event's lock before the write: that goes the ordinary way.
        if (write.eventId != 0) return Queued::No;
        return writer_.PostInSession(std::move(write), tokenHash, rules, std::move(done),
                                     queueLimit_.load(std::memory_order_relaxed))
                   ? Queued::Yes
                   : Queued::Busy;
    }

    /// The most writes that wait for the writer's next group before a write
    /// handed over by KeepHigherInSession is refused as busy.
    void SetQueueLimit(std::size_t limit) { queueLimit_.store(limit, std::memory_order_relaxed); }

    std::vector<RecordRow> Board(const std::string& board, int limit) override {
        std::vector<RecordRow> rows;
        Transact(db_, kOne, [&](PgTransaction& tx) {
            rows = PgRecordRepository(tx).BoardByName(board, limit);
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
            } else if (auto ranked = records.FindRanked(board, user->id)) {
                found.push_back({std::move(ranked->first), ranked->second});
            }
        });
        return found;
    }

    void Stop() { writer_.Stop(); }
    std::string Summary() const {
        const std::size_t groups = writer_.Groups();
        const std::size_t writes = writer_.Writes();
        return fmt::format("record writes: {} in {} group commits ({:.1f} a commit)", writes,
                           groups, groups > 0 ? static_cast<double>(writes) / groups : 0.0);
    }

  private:
    // Bounds a group's transaction (and the time its locks are held).
    static constexpr std::size_t kMaxGroup = 256;
    PgDatabase& db_;
    PgRecordWriter writer_;
    std::atomic<std::size_t> queueLimit_{std::numeric_limits<std::size_t>::max()};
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
    Stores(PgDatabase& db, PgDatabase& writer)
        : auth(db, kReadSlots), records(db, writer), events(db), logs(db), push(db) {}
    PgAuthStore auth;
    PgRecordStore records;
    PgEventStore events;
    PgLogStore logs;
    PgPushStore push;
};

std::unique_ptr<PgStorage> PgStorage::Open(const std::string& url, int poolSize, bool migrate,
                                           std::string& error) {
    const auto open = [&](int connections, bool applyMigrations) {
        PgDatabase::Options options;
        options.poolSize = connections;
        options.migrate = applyMigrations;
        std::unique_ptr<PgDatabase> opened = PgDatabase::Open(url, options, error);
        if (opened == nullptr) error = MaskPasswordIn(error, url);
        return opened;
    };
    std::unique_ptr<PgDatabase> db = open(std::max(1, poolSize), migrate);
    if (db == nullptr) return nullptr;
    std::unique_ptr<PgStorage> storage(new PgStorage());
    // The record writer's own connection; the migrations are done.
    std::unique_ptr<PgDatabase> writer = open(1, false);
    if (writer == nullptr) return nullptr;
    storage->db_ = std::move(db);
    storage->writerDb_ = std::move(writer);
    storage->url_ = url;
    storage->stores_ = std::make_unique<Stores>(*storage->db_, *storage->writerDb_);
    return storage;
}

PgStorage::~PgStorage() {
    // The writer answers what it holds before its connection goes.
    if (stores_ != nullptr) stores_->records.Stop();
}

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

std::string PgStorage::BeginServing(const ServerSettings& settings) {
    // Several instances serve one database: nothing to hold.
    stores_->records.SetQueueLimit(settings.queueLimit);
    return {};
}

void PgStorage::EndServing() {}

std::string PgStorage::Summary() {
    return stores_->records.Summary() + "; " + stores_->auth.Summary();
}

}  // namespace Korvane::Cryptsum::Server
