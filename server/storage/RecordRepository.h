#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// One record joined with its board's and owner's names (names are read at
/// query time, so a rename shows on every board at once).
struct RecordRow {
    std::int64_t id = 0;
    std::int64_t appUserId = 0;
    std::int64_t appId = 0;
    std::int64_t timeCreated = 0;
    std::int64_t timeUpdated = 0;
    std::string name;  // the board name
    std::int64_t value = 0;
    std::string username;
    std::string country;
    std::string data;  // JSON object text
};

/// SQL for boards and records. Board order is value descending, then the
/// earlier update, then the older row. Ranks come from board_counts (record
/// counts in nested value ranges, kept in step with every write) plus a count
/// of the equal values ahead on the board's index.
class RecordRepository {
  public:
    explicit RecordRepository(sqlite3* db) : db_(db) {}

    /// The board's id; 0 when it does not exist and `create` is false.
    std::int64_t BoardId(const std::string& name, bool create);
    /// Stores the value when the user has no record on the board or a lower
    /// one; returns whether anything changed. Call inside a write transaction.
    bool KeepHigher(std::int64_t boardId, std::int64_t appUserId, std::int64_t appId,
                    std::int64_t value, const std::string& data, std::int64_t now);
    std::optional<RecordRow> Find(std::int64_t boardId, std::int64_t appUserId);
    /// The player's record on the board of that name and, when there is
    /// one, the board's id in `boardId` (left alone otherwise): one step
    /// where BoardId and Find are two.
    std::optional<RecordRow> FindOnBoard(const std::string& board, std::int64_t appUserId,
                                         std::int64_t& boardId);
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

    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
