#pragma once

// The services' view of the database, the same on every backend: one store
// per area, each operation one unit of work (its own transaction where it
// needs more than one statement). The SQLite backend serves one instance from
// a file; the PostgreSQL backend lets several instances share one database.
// A storage failure inside an operation is raised as StorageError and turned
// into a "Server Error" answer by the task dispatcher.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/push/PushRepository.h"
#include "server/storage/AccountRepository.h"
#include "server/storage/EventRepository.h"
#include "server/storage/LogRepository.h"
#include "server/storage/RecordRepository.h"
#include "server/storage/SessionRepository.h"
#include "server/storage/UserRepository.h"

namespace Korvane::Cryptsum::Server {

struct ServerSettings;

/// An operation the database refused or could not finish.
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Gives candidate player names, one a call.
using NameSource = std::function<std::string()>;

/// A player's record on one board as read together with the session, so
/// that a request about that board needs no second read: `read` says the
/// backend read it (`row` empty: the player has no record there).
struct KnownRecord {
    bool read = false;
    std::string board;
    std::int64_t boardId = 0;  // 0: no such board (yet)
    std::int64_t appUserId = 0;
    std::optional<RecordRow> row;
    std::int64_t rank = 0;
};

/// App accounts, players and sessions.
class AuthStore {
  public:
    virtual ~AuthStore() = default;

    virtual std::optional<AccountRow> FindAccount(const std::string& name) = 0;
    /// The new account's id; 0 when the name exists.
    virtual std::int64_t InsertAccount(const std::string& name, const std::string& passwordHash,
                                       std::int64_t now) = 0;
    virtual void UpdateAccountPassword(std::int64_t id, const std::string& passwordHash) = 0;

    virtual std::optional<UserRow> FindUserByName(const std::string& username) = 0;
    /// Stores `user` under the first name from `names` (at most `attempts`
    /// tried) that no player holds or passes for, and gives the session that
    /// player. The new id with `user.username` set; 0 when no name was free.
    virtual std::int64_t CreateUser(UserRow& user, std::int64_t sessionId, std::int64_t now,
                                    const NameSource& names, int attempts) = 0;
    /// False, and nothing changed, when another player holds the name or one
    /// that passes for it.
    virtual bool RenameUser(std::int64_t id, const std::string& username) = 0;
    /// Up to `count` names from `names` that no player holds, each found
    /// within `attempts` tries.
    virtual std::vector<std::string> FreeNames(int count, const NameSource& names,
                                               int attempts) = 0;
    /// Gives the players stored without look-alike skeletons theirs; the
    /// number left without one.
    virtual std::size_t FillMissingSkeletons() = 0;

    /// Opens a session: removes the one it replaces (when `replaced` is
    /// given) and the sessions idle since before `idleCutoff`, then stores
    /// the new one. Its id.
    virtual std::int64_t OpenSession(const std::vector<unsigned char>* replaced,
                                     const std::vector<unsigned char>& tokenHash,
                                     std::int64_t appId, std::int64_t appUserId,
                                     const SessionClient& client, std::int64_t now,
                                     std::int64_t idleCutoff) = 0;
    virtual std::optional<SessionRow> FindSession(const std::vector<unsigned char>& tokenHash) = 0;
    /// FindSession, and where the backend can read it in the same step, the
    /// record of the session's player on `board` with its rank into `known`.
    /// By default the session alone (`known` not read).
    virtual std::optional<SessionRow> FindSessionWithRecord(
        const std::vector<unsigned char>& tokenHash, const std::string& board, KnownRecord& known) {
        (void)board;
        (void)known;
        return FindSession(tokenHash);
    }
    /// Moves the session's last-seen time forward to `now`.
    virtual void TouchSession(std::int64_t id, std::int64_t now) = 0;
    virtual void DeleteSession(std::int64_t id) = 0;
};

/// A value a player asks to keep on a board, when it is higher than what is
/// stored (or nothing is).
struct RecordWrite {
    std::int64_t appUserId = 0;
    std::int64_t appId = 0;
    std::string board;
    std::int64_t value = 0;
    std::string data;  // JSON object text
    std::int64_t now = 0;
    std::int64_t eventId = 0;  // the event whose board this is; 0: none
    KnownRecord known;         // the record as read with the session, if it was
};

/// How a RecordWrite ended.
struct RecordOutcome {
    std::string failure;  // the storage failed; nothing is known
    std::string refusal;  // the event's board refused the player; nothing stored
    bool improved = false;
    std::optional<RecordRow> row;  // the player's record as stored afterwards
    std::int64_t rank = 0;         // its position on the board
};

/// When a session lapses and when its last-seen time is moved, the same for
/// every reader of sessions.
struct SessionRules {
    std::int64_t expirySeconds = 3600;  // idle longer than this: removed, refused
    std::int64_t touchStep = 60;        // last-seen time older than this: moved to now

    bool Expired(const SessionRow& row, std::int64_t now) const {
        return now - row.timeSeen > expirySeconds;
    }
    bool NeedsTouch(const SessionRow& row, std::int64_t now) const {
        return now - row.timeSeen >= touchStep;
    }
};

/// What became of a write handed over with its session unchecked.
enum class Queued {
    No,    // this store cannot take it so: the caller checks the session and calls KeepHigher
    Busy,  // the writer's queue is full; nothing was done and `done` is not called
    Yes,   // `done` will be told the outcome
};

/// A record with its position on its board (0: not asked for).
struct RankedRecord {
    RecordRow row;
    std::int64_t rank = 0;
};

/// Boards and records.
class RecordStore {
  public:
    virtual ~RecordStore() = default;
    /// Told a RecordWrite's outcome, exactly once; must not block.
    using Done = std::function<void(RecordOutcome)>;

    /// Keeps the higher of the stored and the given value and tells the
    /// outcome with the record's rank. A value that is not higher may be
    /// answered before this returns; a write may be answered later from
    /// another thread, once it is durable.
    virtual void KeepHigher(const RecordWrite& write, Done done) = 0;
    /// KeepHigher for the session whose token hash is given, without
    /// blocking the caller: where the store has one writer, the session is
    /// read, checked by `rules` (an expired one removed, its last-seen time
    /// moved) and written with the record in the writer's transaction, so
    /// that the request needs no other thread. `write`'s player and app come
    /// from the session; an unknown or expired session is refused with
    /// "Not Authorized", one without a player with "No App User". A store
    /// that can lose its file (Intact) checks it with the write and fails
    /// the write when it is gone. By
    /// default the store does not take it (No): the caller goes the
    /// ordinary way.
    virtual Queued KeepHigherInSession(const std::vector<unsigned char>& tokenHash,
                                       const SessionRules& rules, RecordWrite write, Done done) {
        (void)tokenHash;
        (void)rules;
        (void)write;
        (void)done;
        return Queued::No;
    }
    /// The first `limit` records of a board in rank order; none when there is
    /// no such board.
    virtual std::vector<RecordRow> Board(const std::string& board, int limit) = 0;
    /// The player's record on `board` with its rank, or (board empty) up to
    /// `limit` of the player's records on every board, without ranks. None
    /// when no player has that name.
    virtual std::vector<RankedRecord> OfUser(const std::string& username, const std::string& board,
                                             int limit) = 0;
};

/// Events and their members.
class EventStore {
  public:
    virtual ~EventStore() = default;

    virtual std::int64_t Insert(const EventRow& event) = 0;
    /// False when there is no such id.
    virtual bool Update(const EventRow& event) = 0;
    virtual std::optional<EventRow> Find(std::int64_t id) = 0;
    /// Newest start first.
    virtual std::vector<EventRow> List(int limit) = 0;
    virtual std::set<std::int64_t> JoinedBy(std::int64_t appUserId) = 0;

    enum class Joined { NoEvent, AlreadyMember, Refused, Added };
    /// Adds the player to the event unless `admit` (told the event as stored)
    /// refuses, in one step that an edit of the event cannot come between.
    /// `refusal` gets what admit said.
    virtual Joined Join(std::int64_t eventId, std::int64_t appUserId, std::int64_t now,
                        const std::function<std::string(const EventRow&)>& admit,
                        std::string& refusal) = 0;
};

/// The game's analytics entries.
class LogStore {
  public:
    virtual ~LogStore() = default;
    /// False (nothing stored) when the app already has an entry with its id.
    virtual bool Insert(const LogEntry& entry) = 0;
};

/// Push devices, topics and messages.
class PushStore {
  public:
    virtual ~PushStore() = default;

    virtual std::optional<PushDeviceRow> FindDevice(
        const std::vector<unsigned char>& tokenHash) = 0;
    /// A new device whose cursor is the newest message: it gets only later ones.
    virtual PushDeviceRow AddDevice(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                                    std::int64_t now) = 0;
    /// Follows the topic from the newest message on; false when there is no
    /// such device.
    virtual bool Subscribe(const std::vector<unsigned char>& tokenHash, const std::string& topic,
                           std::int64_t now) = 0;
    virtual std::int64_t LastMessageId() = 0;
    /// Moves the cursor forward (never back) and notes the time.
    virtual void Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now) = 0;
    virtual std::vector<PushMessageRow> MessagesFor(std::int64_t deviceId, std::int64_t after,
                                                    int limit) = 0;
    /// Stores the message with the number of devices following its topic
    /// now; `message` gets its id and that number.
    virtual void Send(PushMessageRow& message) = 0;
};

/// Rows in one table, for `check`.
struct TableRows {
    std::string table;
    std::int64_t rows = 0;
};

/// One database with its stores.
class Storage {
  public:
    virtual ~Storage() = default;

    virtual AuthStore& Auth() = 0;
    virtual RecordStore& Records() = 0;
    virtual EventStore& Events() = 0;
    virtual LogStore& Logs() = 0;
    virtual PushStore& Push() = 0;

    /// What the logs call this database (a URL without its password).
    virtual std::string Describe() const = 0;
    /// False once what is written can no longer reach the database the
    /// server was started on (a SQLite file removed or replaced under it);
    /// stays false.
    virtual bool Intact() { return true; }
    /// One trivial round trip to the database; empty when it answered, else why not.
    virtual std::string Ping() = 0;
    /// The highest migration applied; -1 with `error` filled when unknown.
    virtual int SchemaVersion(std::string& error) = 0;
    /// The highest migration this server knows.
    virtual int LatestVersion() const = 0;
    /// Every table of the schema with its row count; `error` filled on failure.
    virtual std::vector<TableRows> CountRows(std::string& error) = 0;

    /// Called when the server starts serving: empty, or why it must not (a
    /// SQLite file another server serves).
    virtual std::string BeginServing(const ServerSettings& settings) = 0;
    virtual void EndServing() = 0;
    /// A line for the log when the server stops (how writes were grouped).
    virtual std::string Summary() { return {}; }
};

/// True when the database setting names a PostgreSQL database.
bool IsPostgresUrl(const std::string& database);
/// The setting with any password in it replaced by "***", for the logs.
std::string MaskPassword(const std::string& database);
/// `text` with every quote of `database` in it masked (a connection library's
/// message may quote the URL it was given).
std::string MaskPasswordIn(std::string text, const std::string& database);

/// Opens the database the settings name (a SQLite path or a PostgreSQL URL)
/// with a connection per worker thread, applying the pending migrations
/// unless `migrate` is false. Null with `error` filled on failure.
std::unique_ptr<Storage> OpenStorage(const ServerSettings& settings, bool migrate,
                                     std::string& error);

/// The tables `check` counts, in schema order.
const std::vector<std::string>& SchemaTables();

}  // namespace Korvane::Cryptsum::Server
