#include "server/storage/RecordRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kSelect =
    "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, b.name, r.value,"
    " u.username, u.country, r.data"
    " FROM records r JOIN boards b ON b.id = r.board_id JOIN app_users u ON u.id = r.app_user_id ";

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
    Statement st(db_,
                 "INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created,"
                 " time_updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)"
                 " ON CONFLICT (board_id, app_user_id) DO UPDATE SET value = excluded.value,"
                 " data = excluded.data, time_updated = excluded.time_updated"
                 " WHERE excluded.value > records.value");
    st.Bind(1, boardId).Bind(2, appUserId).Bind(3, appId).Bind(4, value).Bind(5, data).Bind(6, now);
    st.Run();
    return sqlite3_changes(db_) > 0;
}

std::optional<RecordRow> RecordRepository::Find(std::int64_t boardId, std::int64_t appUserId) {
    Statement st(db_, std::string(kSelect) + "WHERE r.board_id = ?1 AND r.app_user_id = ?2");
    st.Bind(1, boardId).Bind(2, appUserId);
    if (!st.Step()) return std::nullopt;
    return ReadRecord(st);
}

std::int64_t RecordRepository::RankOf(std::int64_t boardId, std::int64_t value,
                                      std::int64_t timeUpdated, std::int64_t id) {
    // Two range counts on records_by_rank: every higher value, then the equal
    // values that come first by (time_updated, id).
    Statement st(db_,
                 "SELECT (SELECT COUNT(*) FROM records WHERE board_id = ?1 AND value > ?2)"
                 " + (SELECT COUNT(*) FROM records WHERE board_id = ?1 AND value = ?2"
                 " AND (time_updated, id) < (?3, ?4))");
    st.Bind(1, boardId).Bind(2, value).Bind(3, timeUpdated).Bind(4, id);
    st.Step();
    return st.Int(0) + 1;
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
