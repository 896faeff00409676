#include "server/storage/RecordRepository.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kSelect =
    "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, b.name, r.value,"
    " u.username, u.country, r.data"
    " FROM records r JOIN boards b ON b.id = r.board_id JOIN app_users u ON u.id = r.app_user_id ";

// The whole rank in one statement, so that it reads one snapshot of the file
// without a transaction of its own: the equal values ahead on the board's
// index (?1 board, ?2 value, ?3 time_updated, ?4 id), plus, for each level L,
// the counts of the buckets in (?(5+2L), ?(6+2L)].
std::string RankSql(int levels) {
    std::string sql =
        "SELECT (SELECT COUNT(*) FROM records WHERE board_id = ?1 AND value = ?2"
        " AND (time_updated, id) < (?3, ?4))";
    for (int level = 0; level < levels; ++level) {
        sql +=
            " + (SELECT COALESCE(SUM(count), 0) FROM board_counts WHERE board_id = ?1 AND level "
            "= " +
            std::to_string(level) + " AND bucket > ?" + std::to_string(5 + 2 * level) +
            " AND bucket <= ?" + std::to_string(6 + 2 * level) + ")";
    }
    return sql;
}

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
    MoveInCounts(boardId, old, value);
    return true;
}

void RecordRepository::MoveInCounts(std::int64_t boardId, std::optional<std::int64_t> from,
                                    std::int64_t to) {
    // Where the old and the new value share a bucket the -1 and the +1
    // cancel, and since the ranges nest they share every bucket above it too:
    // only the levels below their common range are written (a rising score
    // usually stays in its upper buckets).
    Statement st(db_,
                 "INSERT INTO board_counts (board_id, level, bucket, count) VALUES (?1, ?2, ?3, ?4)"
                 " ON CONFLICT (board_id, level, bucket) DO UPDATE SET count = count + ?4");
    auto add = [&](int level, std::int64_t bucket, std::int64_t delta) {
        st.Bind(1, boardId)
            .Bind(2, static_cast<std::int64_t>(level))
            .Bind(3, bucket)
            .Bind(4, delta);
        st.Run();
        st.Reset();
    };
    for (int level = 0; level < kCountLevels; ++level) {
        const std::int64_t bucket = to >> (4 * level);
        if (from) {
            const std::int64_t oldBucket = *from >> (4 * level);
            if (oldBucket == bucket) break;
            add(level, oldBucket, -1);
        }
        add(level, bucket, +1);
    }
}

std::optional<RecordRow> RecordRepository::Find(std::int64_t boardId, std::int64_t appUserId) {
    static const std::string sql =
        std::string(kSelect) + "WHERE r.board_id = ?1 AND r.app_user_id = ?2";
    Statement st(db_, sql);
    st.Bind(1, boardId).Bind(2, appUserId);
    if (!st.Step()) return std::nullopt;
    return ReadRecord(st);
}

std::optional<RecordRow> RecordRepository::FindOnBoard(const std::string& board,
                                                       std::int64_t appUserId,
                                                       std::int64_t& boardId) {
    static const std::string sql =
        "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, b.name, r.value,"
        " u.username, u.country, r.data, b.id"
        " FROM boards b JOIN records r ON r.board_id = b.id JOIN app_users u ON u.id = "
        "r.app_user_id WHERE b.name = ?1 AND r.app_user_id = ?2";
    Statement st(db_, sql);
    st.Bind(1, board).Bind(2, appUserId);
    if (!st.Step()) return std::nullopt;
    boardId = st.Int(10);
    return ReadRecord(st);
}

std::int64_t RecordRepository::RankOf(std::int64_t boardId, std::int64_t value,
                                      std::int64_t timeUpdated, std::int64_t id) {
    // Higher values: at each level, the buckets after the value's own bucket
    // within the same parent (at the top level, every later bucket). Each
    // higher value is counted at exactly one level: the one below the
    // smallest range the two values share. Equal values that come first by
    // (time_updated, id) are a range of the board's index.
    //
    // From the first level at which the board's highest value shares the
    // value's bucket, no level has a higher bucket to count: only the levels
    // below it are summed (5 instead of 16 on a board of values under 2^20).
    // The top and the sums are read in one snapshot.
    std::optional<ReadTransaction> snapshot;
    if (sqlite3_get_autocommit(db_) != 0) snapshot.emplace(db_);
    std::int64_t top = value;
    {
        Statement highest(db_,
                          "SELECT value FROM records WHERE board_id = ?1 ORDER BY value DESC"
                          " LIMIT 1");
        highest.Bind(1, boardId);
        if (highest.Step()) top = std::max(top, highest.Int(0));
    }
    int levels = 0;
    while (levels < kCountLevels && (top >> (4 * levels)) > (value >> (4 * levels))) ++levels;

    static const std::array<std::string, kCountLevels + 1> sqls = [] {
        std::array<std::string, kCountLevels + 1> all;
        for (int n = 0; n <= kCountLevels; ++n) all[static_cast<std::size_t>(n)] = RankSql(n);
        return all;
    }();
    Statement rank(db_, sqls[static_cast<std::size_t>(levels)]);
    rank.Bind(1, boardId).Bind(2, value).Bind(3, timeUpdated).Bind(4, id);
    for (int level = 0; level < levels; ++level) {
        const std::int64_t bucket = value >> (4 * level);
        const std::int64_t last =
            level + 1 < kCountLevels ? (bucket | 15) : std::numeric_limits<std::int64_t>::max();
        rank.Bind(5 + 2 * level, bucket).Bind(6 + 2 * level, last);
    }
    rank.Step();
    return rank.Int(0) + 1;
}

std::vector<RecordRow> RecordRepository::Board(std::int64_t boardId, int limit) {
    // The board's name is read once for the whole list rather than joined on
    // every row.
    static const std::string sql =
        "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated,"
        " (SELECT name FROM boards WHERE id = ?1), r.value, u.username, u.country, r.data"
        " FROM records r JOIN app_users u ON u.id = r.app_user_id"
        " WHERE r.board_id = ?1 ORDER BY r.value DESC, r.time_updated ASC, r.id ASC LIMIT ?2";
    Statement st(db_, sql);
    st.Bind(1, boardId).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<RecordRow> rows;
    while (st.Step()) rows.push_back(ReadRecord(st));
    return rows;
}

std::vector<RecordRow> RecordRepository::OfUser(std::int64_t appUserId, int limit) {
    static const std::string sql =
        std::string(kSelect) + "WHERE r.app_user_id = ?1 ORDER BY b.name LIMIT ?2";
    Statement st(db_, sql);
    st.Bind(1, appUserId).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<RecordRow> rows;
    while (st.Step()) rows.push_back(ReadRecord(st));
    return rows;
}

}  // namespace Korvane::Cryptsum::Server
