#pragma once

// Boards and records on PostgreSQL, where several server instances write to
// the same boards at once.
//
// Isolation: the writes (BoardId with `create`, KeepHigher, KeepHigherAll,
// KeepHigherRanked) run at read committed and take row locks; the reads run
// alone (one statement reads one snapshot) or, when an answer joins several
// statements, at repeatable read.
//
// - KeepHigher locks the player's record (SELECT ... FOR UPDATE) before it
//   compares. Two instances storing for the same player and board take turns,
//   and the second compares with the value the first committed, not with one
//   it read before: "a lower or equal value leaves the record alone" holds,
//   and the counts move from the value that really was stored. Two first
//   records race through INSERT ... ON CONFLICT DO NOTHING: the loser waits
//   for the winner's commit, then locks the winner's row and compares.
// - The per-board counts change by increments (count = count + delta) in one
//   upsert, which locks each count row and adds to its latest committed
//   value, so concurrent writes add up instead of overwriting each other.
//   Every writer locks its count rows in the same order (level, then bucket),
//   so two writers never deadlock on them; the top levels, which every new
//   record on a board touches, come last and are held the shortest.
// - A rank is one statement: one snapshot, in which the records and the counts
//   of every committed write agree, since each write changes both in one
//   transaction. The rank answered after a grouped write is read by the
//   group's last statement, after its changes: it counts them and every write
//   committed before, and the count rows the group changed stay locked until
//   its commit.
// - Ties go to the earlier time_updated, the time the writing instance gave;
//   instances on one database should keep their clocks in step.
//
// Why not serializable: every new record on a board adds to the same top-level
// count rows, and at repeatable read or serializable the second of two
// concurrent writers is aborted and has to run again (a serialization failure)
// where at read committed it waits for the lock and goes on. The locks give
// the same outcome as running the writes one after another. At the snapshot
// levels these operations stay correct (PgDatabase::Run reruns what aborts).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "server/storage/RecordRepository.h"
#include "server/storage/SessionRepository.h"
#include "server/storage/Storage.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for boards and records on PostgreSQL, with the same operations and
/// answers as RecordRepository: board order is value descending, then the
/// earlier update, then the older row; ranks come from board_counts plus a
/// count of the equal values ahead on the board's index. Each operation runs
/// in the transaction given (see the top of this file for the level).
class PgRecordRepository {
  public:
    explicit PgRecordRepository(PgTransaction& tx) : tx_(tx) {}

    /// The board's id; 0 when it does not exist and `create` is false.
    std::int64_t BoardId(const std::string& name, bool create);
    /// Changes to the count rows, by (board, level, bucket), gathered over
    /// several writes and stored by AddToCounts in one statement.
    using CountDeltas = std::map<std::tuple<std::int64_t, int, std::int64_t>, std::int64_t>;

    /// Stores the value when the user has no record on the board or a lower
    /// one; returns whether anything changed. The counts move at once, or,
    /// given `deltas`, are only added there for a later AddToCounts.
    bool KeepHigher(std::int64_t boardId, std::int64_t appUserId, std::int64_t appId,
                    std::int64_t value, const std::string& data, std::int64_t now,
                    CountDeltas* deltas = nullptr);
    /// One write of a group, for KeepHigherAll.
    struct GroupWrite {
        std::int64_t boardId = 0;  // 0: the board named `board`, made when it is new
        std::int64_t appUserId = 0;
        std::int64_t appId = 0;
        std::int64_t value = 0;
        std::string data;
        std::int64_t now = 0;
        std::string board;
        /// The hash of the session whose player this is, when the player
        /// (appUserId, appId) is to be read from it; empty: given.
        std::vector<unsigned char> sessionHash;
        SessionRules rules;  // for sessionHash: when it lapses, when last-seen moves
    };
    /// KeepHigher for each write, as if they ran one after another in the
    /// order given, in one statement for the whole group: the records are
    /// locked in (board, player) order, then changed, then the counts moved in
    /// (board, level, bucket) order. Whether each write changed its record.
    std::vector<bool> KeepHigherAll(const std::vector<GroupWrite>& writes);
    /// What one write of a group gives: whether it changed its record, and
    /// the record as the group left it with its rank (empty: none).
    struct GroupOutcome {
        bool improved = false;
        std::optional<std::pair<RecordRow, std::int64_t>> ranked;
        /// Why a write with a session to check was not applied: "Not
        /// Authorized" (no such session, or it lapsed and was removed) or "No
        /// App User"; empty when it was.
        std::string refusal;
    };
    /// KeepHigherAll and then each write's record with its rank, all in one
    /// statement (one round trip; outside a transaction it commits by itself).
    /// Before the writes, the same statement reads each given session as an
    /// ordinary request would (one that lapsed is removed and refused, a
    /// last-seen time older than the rules' step is moved to the write's
    /// time) and makes the new boards, in name order. Needs the connection's
    /// function from SessionSetupSql. The ranks count the group's writes and
    /// every write committed before the rank is read.
    std::vector<GroupOutcome> KeepHigherRanked(const std::vector<GroupWrite>& writes);
    /// SQL that every connection runs when it opens: the function that
    /// KeepHigherRanked calls.
    static std::string SessionSetupSql();
    /// The records of these (board, player) keys with their ranks, in one
    /// statement; a key without a record is left out.
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<RecordRow, std::int64_t>>
    FindRankedAll(const std::vector<std::pair<std::int64_t, std::int64_t>>& keys);
    /// Applies the gathered changes, locking the count rows in (board, level,
    /// bucket) order, the order every writer uses.
    void AddToCounts(const CountDeltas& deltas);
    std::optional<RecordRow> Find(std::int64_t boardId, std::int64_t appUserId);
    /// The user's record on the board named `board` with its rank, in one
    /// statement (one snapshot, one round trip).
    std::optional<std::pair<RecordRow, std::int64_t>> FindRanked(const std::string& board,
                                                                 std::int64_t appUserId);
    /// The session with this token and, in the same statement, the id of the
    /// board named `board` (0: none) and the session's player's record there
    /// with its rank (`ranked` empty when there is none).
    std::optional<SessionRow> FindSessionWithRanked(
        const std::vector<unsigned char>& tokenHash, const std::string& board,
        std::int64_t& boardId, std::optional<std::pair<RecordRow, std::int64_t>>& ranked);
    /// What FindSessionWithRanked gives for one lookup.
    struct SessionWithRanked {
        std::optional<SessionRow> session;
        std::int64_t boardId = 0;
        std::optional<std::pair<RecordRow, std::int64_t>> ranked;
    };
    /// FindSessionWithRanked for each (token hash, board) given, all in one
    /// statement: one snapshot and one round trip for all of them, each
    /// answer what the lookup alone would have given in that snapshot.
    std::vector<SessionWithRanked> FindSessionsWithRanked(
        const std::vector<std::pair<std::vector<unsigned char>, std::string>>& lookups);
    /// The first `limit` records of the board named `board`, in one statement.
    std::vector<RecordRow> BoardByName(const std::string& board, int limit);
    /// 1-based position of a record with these keys on the board.
    std::int64_t RankOf(std::int64_t boardId, std::int64_t value, std::int64_t timeUpdated,
                        std::int64_t id);
    std::vector<RecordRow> Board(std::int64_t boardId, int limit);
    /// The user's records on every board, by board name.
    std::vector<RecordRow> OfUser(std::int64_t appUserId, int limit);

  private:
    static constexpr int kCountLevels = 16;  // 4 bits a level cover 64-bit values
    /// Moves one record in the counts from the value `from` (none: a new
    /// record) to `to`.
    void MoveInCounts(std::int64_t boardId, std::optional<std::int64_t> from, std::int64_t to);
    /// Adds that move to `deltas` instead.
    static void GatherMove(CountDeltas& deltas, std::int64_t boardId,
                           std::optional<std::int64_t> from, std::int64_t to);

    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
