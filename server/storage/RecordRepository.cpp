#include "server/storage/RecordRepository.h"

#include <sqlite3.h>

#include <limits>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kSelect =
    "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, b.name, r.value,"
    " u.username, u.country, r.data"
    " FROM records r JOIN boards b ON b.id = r.board_id JOIN app_users u ON u.id = r.app_user_id ";

// Makes the reads of one rank see one snapshot of the file, unless the
// caller's transaction already does.
class ReadSnapshot {
  public:
    explicit ReadSnapshot(sqlite3* db) : db_(db), own_(sqlite3_get_autocommit(db) != 0) {
        if (own_) ExecuteScript(db_, "BEGIN");
    }
    ~ReadSnapshot() {
        if (own_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  private:
    sqlite3* db_;
    bool own_;
};

RecordRow ReadRecord(const Statement& st) {
    return RecordRow{st.Int(0),  st.Int(1), st.Int(2),  st.Int(3),  st.Int(4),
                     st.Text(5), st.Int(6), st.Text(7), st.Text(8), st.Text(9)};
}

}  // namespace

std::int64_t RecordRepository::BoardId(const std::string& name, bool create) {
    if (create) {
        Statement insert(db_, "INSERT OR IGNORE INTO boards (name) VALUES (?1)");
        insert.Bind(1, name);
        insert.Run();
    }
    Statement st(db_, "SELECT id FROM boards WHERE name = ?1");
    st.Bind(1, name);
    return st.Step() ? st.Int(0) : 0;
}

bool RecordRepository::KeepHigher(std::int64_t boardId, std::int64_t appUserId, std::int64_t appId,
                                  std::int64_t value, const std::string& data, std::int64_t now) {
    std::optional<std::int64_t> old;
    {
        Statement current(db_,
                          "SELECT value FROM records WHERE board_id = ?1 AND app_user_id = ?2");
        current.Bind(1, boardId).Bind(2, appUserId);
        if (current.Step()) old = current.Int(0);
    }
    if (old && *old >= value) return false;
    Statement st(db_,
                 "INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created,"
                 " time_updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)"
                 " ON CONFLICT (board_id, app_user_id) DO UPDATE SET value = excluded.value,"
                 " data = excluded.data, time_updated = excluded.time_updated"
                 " WHERE excluded.value > records.value");
    st.Bind(1, boardId).Bind(2, appUserId).Bind(3, appId).Bind(4, value).Bind(5, data).Bind(6, now);
    st.Run();
    if (sqlite3_changes(db_) == 0) return false;
    if (old) AddToCounts(boardId, *old, -1);
    AddToCounts(boardId, value, +1);
    return true;
}

void RecordRepository::AddToCounts(std::int64_t boardId, std::int64_t value, std::int64_t delta) {
    Statement st(db_,
                 "INSERT INTO board_counts (board_id, level, bucket, count) VALUES (?1, ?2, ?3, ?4)"
                 " ON CONFLICT (board_id, level, bucket) DO UPDATE SET count = count + ?4");
    for (int level = 0; level < kCountLevels; ++level) {
        st.Bind(1, boardId)
            .Bind(2, static_cast<std::int64_t>(level))
            .Bind(3, value >> (4 * level))
            .Bind(4, delta);
        st.Run();
        st.Reset();
    }
}

std::optional<RecordRow> RecordRepository::Find(std::int64_t boardId, std::int64_t appUserId) {
    Statement st(db_, std::string(kSelect) + "WHERE r.board_id = ?1 AND r.app_user_id = ?2");
    st.Bind(1, boardId).Bind(2, appUserId);
    if (!st.Step()) return std::nullopt;
    return ReadRecord(st);
}

std::int64_t RecordRepository::RankOf(std::int64_t boardId, std::int64_t value,
                                      std::int64_t timeUpdated, std::int64_t id) {
    // Higher values: at each level, the buckets after the value's own bucket
    // within the same parent (at the top level, every later bucket). Each
    // higher value is counted at exactly one level: the one below the
    // smallest range the two values share.
    ReadSnapshot snapshot(db_);
    std::int64_t ahead = 0;
    {
        Statement sum(db_,
                      "SELECT COALESCE(SUM(count), 0) FROM board_counts WHERE board_id = ?1"
                      " AND level = ?2 AND bucket > ?3 AND bucket <= ?4");
        for (int level = 0; level < kCountLevels; ++level) {
            const std::int64_t bucket = value >> (4 * level);
            const std::int64_t last =
                level + 1 < kCountLevels ? (bucket | 15) : std::numeric_limits<std::int64_t>::max();
            if (last == bucket) continue;
            sum.Bind(1, boardId)
                .Bind(2, static_cast<std::int64_t>(level))
                .Bind(3, bucket)
                .Bind(4, last);
            sum.Step();
            ahead += sum.Int(0);
            sum.Reset();
        }
    }
    // Equal values that come first by (time_updated, id): a range of the
    // board's index.
    Statement ties(db_,
                   "SELECT COUNT(*) FROM records WHERE board_id = ?1 AND value = ?2"
                   " AND (time_updated, id) < (?3, ?4)");
    ties.Bind(1, boardId).Bind(2, value).Bind(3, timeUpdated).Bind(4, id);
    ties.Step();
    return ahead + ties.Int(0) + 1;
}

std::vector<RecordRow> RecordRepository::Board(std::int64_t boardId, int limit) {
    Statement st(db_, std::string(kSelect) +
                          "WHERE r.board_id = ?1"
                          " ORDER BY r.value DESC, r.time_updated ASC, r.id ASC LIMIT ?2");
    st.Bind(1, boardId).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<RecordRow> rows;
    while (st.Step()) rows.push_back(ReadRecord(st));
    return rows;
}

std::vector<RecordRow> RecordRepository::OfUser(std::int64_t appUserId, int limit) {
    Statement st(db_, std::string(kSelect) + "WHERE r.app_user_id = ?1 ORDER BY b.name LIMIT ?2");
    st.Bind(1, appUserId).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<RecordRow> rows;
    while (st.Step()) rows.push_back(ReadRecord(st));
    return rows;
}

}  // namespace Korvane::Cryptsum::Server
