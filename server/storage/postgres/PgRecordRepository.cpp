// Boards and records on PostgreSQL. Writes run at read committed under row
// locks (the player's record, then the count rows in (level, bucket) order);
// a rank is one statement and so one snapshot. The reasons are at the top of
// PgRecordRepository.h.
#include "server/storage/postgres/PgRecordRepository.h"

#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kSelect =
    "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, b.name, r.value,"
    " u.username, u.country, r.data"
    " FROM records r JOIN boards b ON b.id = r.board_id JOIN app_users u ON u.id = r.app_user_id ";

// The whole rank in one statement, so that it reads one snapshot: the equal
// values ahead on the board's index ($1 board, $2 value, $3 time_updated, $4
// id), plus, for each level L, the counts of the buckets in ($(5+2L), $(6+2L)].
std::string RankSql(int levels) {
    std::string sql =
        "SELECT ((SELECT COUNT(*) FROM records WHERE board_id = $1 AND value = $2"
        " AND (time_updated, id) < ($3::bigint, $4::bigint))";
    for (int level = 0; level < levels; ++level) {
        sql +=
            " + (SELECT COALESCE(SUM(count), 0) FROM board_counts WHERE board_id = $1"
            " AND level = " +
            std::to_string(level) + " AND bucket > $" + std::to_string(5 + 2 * level) +
            " AND bucket <= $" + std::to_string(6 + 2 * level) + ")";
    }
    return sql + ")::bigint";
}

// The record whose columns start at column `at`.
RecordRow ReadRecord(const PgResult& rows, std::size_t r, int at = 0) {
    return RecordRow{rows.Int(r, at),     rows.Int(r, at + 1),  rows.Int(r, at + 2),
                     rows.Int(r, at + 3), rows.Int(r, at + 4),  rows.Text(r, at + 5),
                     rows.Int(r, at + 6), rows.Text(r, at + 7), rows.Text(r, at + 8),
                     rows.Text(r, at + 9)};
}

std::vector<RecordRow> ReadRecords(const PgResult& rows) {
    std::vector<RecordRow> records;
    records.reserve(rows.Rows());
    for (std::size_t r = 0; r < rows.Rows(); ++r) records.push_back(ReadRecord(rows, r));
    return records;
}

// Appends one element to an array in PostgreSQL's text form ("{1,2,3}").
void AppendElement(std::string& array, std::int64_t value) {
    array += array.size() == 1 ? "" : ",";
    array += std::to_string(value);
}

// Appends one text element, quoted, to an array in PostgreSQL's text form.
void AppendText(std::string& array, const std::string& text) {
    array += array.size() == 1 ? "\"" : ",\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

}  // namespace

std::int64_t PgRecordRepository::BoardId(const std::string& name, bool create) {
    static constexpr const char* kFind = "SELECT id FROM boards WHERE name = $1";
    PgResult found = tx_.Exec(kFind, {name});
    if (found.Rows() > 0) return found.Int(0, 0);
    if (!create) return 0;
    // Another instance may make the same board at the same moment: the loser
    // of the race waits for the winner's commit and inserts nothing, and the
    // next statement (a new snapshot at read committed) finds the board.
    found = tx_.Exec(
        "INSERT INTO boards (name) VALUES ($1) ON CONFLICT (name) DO NOTHING RETURNING id", {name});
    if (found.Rows() > 0) return found.Int(0, 0);
    found = tx_.Exec(kFind, {name});
    return found.Rows() > 0 ? found.Int(0, 0) : 0;
}

bool PgRecordRepository::KeepHigher(std::int64_t boardId, std::int64_t appUserId,
                                    std::int64_t appId, std::int64_t value, const std::string& data,
                                    std::int64_t now, CountDeltas* deltas) {
    const auto move = [&](std::optional<std::int64_t> from) {
        if (deltas != nullptr) {
            GatherMove(*deltas, boardId, from, value);
        } else {
            MoveInCounts(boardId, from, value);
        }
    };
    // Twice is enough: a first insert that lost its race finds the winner's
    // row on the next look. A row that keeps vanishing (removed as soon as it
    // is stored) ends the transaction with an error rather than a loop.
    for (int look = 0; look < 3; ++look) {
        // The lock makes a concurrent write for the same player wait here
        // until this transaction ends, and makes this one read the value that
        // the one before it committed.
        const PgResult current = tx_.Exec(
            "SELECT value FROM records WHERE board_id = $1 AND app_user_id = $2 FOR UPDATE",
            {boardId, appUserId});
        if (current.Rows() > 0) {
            const std::int64_t old = current.Int(0, 0);
            if (old >= value) return false;
            tx_.Exec(
                "UPDATE records SET value = $3, data = $4, time_updated = $5"
                " WHERE board_id = $1 AND app_user_id = $2",
                {boardId, appUserId, value, data, now});
            move(old);
            return true;
        }
        const PgResult inserted = tx_.Exec(
            "INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created,"
            " time_updated) VALUES ($1, $2, $3, $4, $5, $6, $6)"
            " ON CONFLICT (board_id, app_user_id) DO NOTHING",
            {boardId, appUserId, appId, value, data, now});
        if (inserted.Affected() > 0) {
            move(std::nullopt);
            return true;
        }
        // Another instance stored this player's first record on the board a
        // moment ago (its commit was waited for): compare with that one.
    }
    throw std::runtime_error("the record was removed by another transaction while being stored");
}

void PgRecordRepository::MoveInCounts(std::int64_t boardId, std::optional<std::int64_t> from,
                                      std::int64_t to) {
    // Where the old and the new value share a bucket the -1 and the +1
    // cancel, and since the ranges nest they share every bucket above it too:
    // only the levels below their common range are written (a rising score
    // usually stays in its upper buckets). All of it is one statement, which
    // locks the rows in (level, bucket) order, the same order for every writer.
    std::string levels = "{";
    std::string buckets = "{";
    std::string deltas = "{";
    for (int level = 0; level < kCountLevels; ++level) {
        const std::int64_t bucket = to >> (4 * level);
        if (from) {
            const std::int64_t oldBucket = *from >> (4 * level);
            if (oldBucket == bucket) break;
            AppendElement(levels, level);
            AppendElement(buckets, oldBucket);
            AppendElement(deltas, -1);
        }
        AppendElement(levels, level);
        AppendElement(buckets, bucket);
        AppendElement(deltas, +1);
    }
    tx_.Exec(
        "INSERT INTO board_counts (board_id, level, bucket, count)"
        " SELECT $1::bigint, d.level, d.bucket, d.delta"
        " FROM unnest($2::integer[], $3::bigint[], $4::bigint[]) AS d(level, bucket, delta)"
        " ORDER BY d.level, d.bucket"
        " ON CONFLICT (board_id, level, bucket) DO UPDATE SET count = board_counts.count + "
        "excluded.count",
        {boardId, levels + "}", buckets + "}", deltas + "}"});
}

void PgRecordRepository::GatherMove(CountDeltas& deltas, std::int64_t boardId,
                                    std::optional<std::int64_t> from, std::int64_t to) {
    // As MoveInCounts: only the levels below the common range change.
    for (int level = 0; level < kCountLevels; ++level) {
        const std::int64_t bucket = to >> (4 * level);
        if (from) {
            const std::int64_t oldBucket = *from >> (4 * level);
            if (oldBucket == bucket) break;
            deltas[{boardId, level, oldBucket}] -= 1;
        }
        deltas[{boardId, level, bucket}] += 1;
    }
}

void PgRecordRepository::AddToCounts(const CountDeltas& deltas) {
    std::string boards = "{";
    std::string levels = "{";
    std::string buckets = "{";
    std::string amounts = "{";
    for (const auto& [key, delta] : deltas) {
        // A -1 and a +1 of two writes in one group cancel; the row is left
        // alone (and unlocked).
        if (delta == 0) continue;
        AppendElement(boards, std::get<0>(key));
        AppendElement(levels, std::get<1>(key));
        AppendElement(buckets, std::get<2>(key));
        AppendElement(amounts, delta);
    }
    if (boards.size() == 1) return;
    tx_.Exec(
        "INSERT INTO board_counts (board_id, level, bucket, count)"
        " SELECT d.board_id, d.level, d.bucket, d.delta"
        " FROM unnest($1::bigint[], $2::integer[], $3::bigint[], $4::bigint[])"
        " AS d(board_id, level, bucket, delta)"
        " ORDER BY d.board_id, d.level, d.bucket"
        " ON CONFLICT (board_id, level, bucket) DO UPDATE SET count = board_counts.count + "
        "excluded.count",
        {boards + "}", levels + "}", buckets + "}", amounts + "}"});
}

namespace {

// A record with its rank computed from its own columns, for one statement
// that reads both in one snapshot: the equal values ahead on the board's
// index plus, for each level, the counts of the later buckets within the
// value's parent range (the top level: every later bucket). No value is
// bound but the keys of the records, so one generic plan serves every value.
// The levels are the rows of one subquery that probes the count index once a
// level: the executor sets up one small plan, where a subquery for each
// level cost more to set up (about 16 plans a row) than its index lookups.
// `name` is the board name's column, `from` the rows (records r, app_users u).
std::string RankedSelect(int levels, const std::string& name, const std::string& from) {
    const std::string top = std::to_string(levels - 1);
    return "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, " + name +
           ", r.value, u.username, u.country, r.data, 1 + (SELECT COUNT(*) FROM records e"
           " WHERE e.board_id = r.board_id AND e.value = r.value"
           " AND (e.time_updated, e.id) < (r.time_updated, r.id))"
           " + (SELECT COALESCE(SUM(c.count), 0) FROM generate_series(0, " +
           top +
           ") AS g(level)"
           " JOIN board_counts c ON c.board_id = r.board_id AND c.level = g.level"
           " AND c.bucket > (r.value >> (4 * g.level))"
           " AND c.bucket <= CASE WHEN g.level < " +
           top +
           " THEN (r.value >> (4 * g.level)) | 15"
           " ELSE 9223372036854775807 END)::bigint, r.board_id " +
           from;
}

}  // namespace

std::optional<std::pair<RecordRow, std::int64_t>> PgRecordRepository::FindRanked(
    const std::string& board, std::int64_t appUserId) {
    static const std::string sql = RankedSelect(
        kCountLevels, "$1::text",
        "FROM records r JOIN app_users u ON u.id = r.app_user_id"
        " WHERE r.board_id = (SELECT id FROM boards WHERE name = $1) AND r.app_user_id = $2");
    const PgResult rows = tx_.Exec(sql, {board, appUserId});
    if (rows.Rows() == 0) return std::nullopt;
    return std::make_pair(ReadRecord(rows, 0), rows.Int(0, 10));
}

std::optional<SessionRow> PgRecordRepository::FindSessionWithRanked(
    const std::vector<unsigned char>& tokenHash, const std::string& board, std::int64_t& boardId,
    std::optional<std::pair<RecordRow, std::int64_t>>& ranked) {
    // The session's player and the board are joined into the record's
    // lookup, so one statement (one round trip, one snapshot) serves all
    // three; the session comes back without a record when its player has none
    // on the board (or it has no player yet).
    static const std::string sql =
        "WITH s AS (SELECT id, app_id, COALESCE(app_user_id, 0) AS app_user_id, time_seen"
        " FROM sessions WHERE token_hash = $1)"
        " SELECT s.id, s.app_id, s.app_user_id, s.time_seen, b.id, k.* FROM s"
        " LEFT JOIN boards b ON b.name = $2 LEFT JOIN LATERAL (" +
        RankedSelect(kCountLevels, "$2::text",
                     "FROM records r JOIN app_users u ON u.id = r.app_user_id"
                     " WHERE r.board_id = b.id AND r.app_user_id = s.app_user_id") +
        ") k ON true";
    ranked.reset();
    boardId = 0;
    const PgResult rows = tx_.Exec(sql, {tokenHash, board});
    if (rows.Rows() == 0) return std::nullopt;
    if (!rows.IsNull(0, 4)) boardId = rows.Int(0, 4);
    if (!rows.IsNull(0, 5)) ranked = std::make_pair(ReadRecord(rows, 0, 5), rows.Int(0, 15));
    return SessionRow{rows.Int(0, 0), rows.Int(0, 1), rows.Int(0, 2), rows.Int(0, 3)};
}

std::map<std::pair<std::int64_t, std::int64_t>, std::pair<RecordRow, std::int64_t>>
PgRecordRepository::FindRankedAll(const std::vector<std::pair<std::int64_t, std::int64_t>>& keys) {
    static const std::string sql = RankedSelect(
        kCountLevels, "b.name",
        "FROM unnest($1::bigint[], $2::bigint[]) AS k(board_id, app_user_id)"
        " JOIN records r ON r.board_id = k.board_id AND r.app_user_id = k.app_user_id"
        " JOIN boards b ON b.id = r.board_id JOIN app_users u ON u.id = r.app_user_id");
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<RecordRow, std::int64_t>> found;
    if (keys.empty()) return found;
    std::string boards = "{";
    std::string users = "{";
    for (const auto& [board, user] : keys) {
        AppendElement(boards, board);
        AppendElement(users, user);
    }
    const PgResult rows = tx_.Exec(sql, {boards + "}", users + "}"});
    for (std::size_t r = 0; r < rows.Rows(); ++r)
        found.emplace(std::make_pair(rows.Int(r, 11), rows.Int(r, 1)),
                      std::make_pair(ReadRecord(rows, r), rows.Int(r, 10)));
    return found;
}

std::vector<bool> PgRecordRepository::KeepHigherAll(const std::vector<GroupWrite>& writes) {
    using Key = std::pair<std::int64_t, std::int64_t>;
    std::vector<bool> improved(writes.size(), false);
    if (writes.empty()) return improved;
    std::map<Key, std::optional<std::int64_t>> stored;  // ordered: the lock order
    for (const GroupWrite& write : writes)
        stored.emplace(Key{write.boardId, write.appUserId}, std::nullopt);
    {
        std::string boards = "{";
        std::string users = "{";
        for (const auto& [key, value] : stored) {
            AppendElement(boards, key.first);
            AppendElement(users, key.second);
        }
        // Locked in key order (the sort runs below the lock); each value read
        // is the latest committed one, a concurrent writer's commit waited for.
        const PgResult rows = tx_.Exec(
            "SELECT r.board_id, r.app_user_id, r.value"
            " FROM records r JOIN unnest($1::bigint[], $2::bigint[]) AS k(board_id, app_user_id)"
            " ON r.board_id = k.board_id AND r.app_user_id = k.app_user_id"
            " ORDER BY r.board_id, r.app_user_id FOR UPDATE OF r",
            {boards + "}", users + "}"});
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            stored[{rows.Int(r, 0), rows.Int(r, 1)}] = rows.Int(r, 2);
    }
    // The writes one after another: each compares with what the one before it
    // left; the last that raised a record is the one stored.
    std::map<Key, std::optional<std::int64_t>> current = stored;
    std::map<Key, std::size_t> last;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Key key{writes[i].boardId, writes[i].appUserId};
        std::optional<std::int64_t>& value = current[key];
        if (!value || writes[i].value > *value) {
            value = writes[i].value;
            improved[i] = true;
            last[key] = i;
        }
    }
    CountDeltas deltas;
    std::string uBoards = "{", uUsers = "{", uValues = "{", uData = "{", uNow = "{";
    std::string iBoards = "{", iUsers = "{", iApps = "{", iValues = "{", iData = "{", iNow = "{";
    for (const auto& [key, i] : last) {
        const GroupWrite& write = writes[i];
        if (stored[key]) {
            AppendElement(uBoards, key.first);
            AppendElement(uUsers, key.second);
            AppendElement(uValues, write.value);
            AppendText(uData, write.data);
            AppendElement(uNow, write.now);
            GatherMove(deltas, key.first, stored[key], write.value);
        } else {
            AppendElement(iBoards, key.first);
            AppendElement(iUsers, key.second);
            AppendElement(iApps, write.appId);
            AppendElement(iValues, write.value);
            AppendText(iData, write.data);
            AppendElement(iNow, write.now);
        }
    }
    if (uBoards.size() > 1) {
        tx_.Exec(
            "UPDATE records r SET value = d.value, data = d.data, time_updated = d.now"
            " FROM unnest($1::bigint[], $2::bigint[], $3::bigint[], $4::text[], $5::bigint[])"
            " AS d(board_id, app_user_id, value, data, now)"
            " WHERE r.board_id = d.board_id AND r.app_user_id = d.app_user_id",
            {uBoards + "}", uUsers + "}", uValues + "}", uData + "}", uNow + "}"});
    }
    if (iBoards.size() > 1) {
        const PgResult inserted = tx_.Exec(
            "INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created,"
            " time_updated)"
            " SELECT d.board_id, d.app_user_id, d.app_id, d.value, d.data, d.now, d.now"
            " FROM unnest($1::bigint[], $2::bigint[], $3::bigint[], $4::bigint[], $5::text[],"
            " $6::bigint[]) AS d(board_id, app_user_id, app_id, value, data, now)"
            " ORDER BY d.board_id, d.app_user_id"
            " ON CONFLICT (board_id, app_user_id) DO NOTHING RETURNING board_id, app_user_id",
            {iBoards + "}", iUsers + "}", iApps + "}", iValues + "}", iData + "}", iNow + "}"});
        std::set<Key> stored_now;
        for (std::size_t r = 0; r < inserted.Rows(); ++r)
            stored_now.insert({inserted.Int(r, 0), inserted.Int(r, 1)});
        for (const auto& [key, i] : last) {
            if (stored[key]) continue;
            if (stored_now.count(key) > 0) {
                GatherMove(deltas, key.first, std::nullopt, writes[i].value);
                continue;
            }
            // Another instance stored this player's first record a moment
            // ago (its commit was waited for): the player's writes compare
            // with that one, one after another.
            for (std::size_t w = 0; w < writes.size(); ++w) {
                if (writes[w].boardId != key.first || writes[w].appUserId != key.second) continue;
                improved[w] = KeepHigher(key.first, key.second, writes[w].appId, writes[w].value,
                                         writes[w].data, writes[w].now, &deltas);
            }
        }
    }
    AddToCounts(deltas);
    return improved;
}

std::vector<RecordRow> PgRecordRepository::BoardByName(const std::string& board, int limit) {
    // The board's id comes from a sub-select (one value for the whole scan),
    // so the scan walks the board's index in rank order.
    static constexpr const char* kSql =
        "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, $1::text, r.value,"
        " u.username, u.country, r.data"
        " FROM records r JOIN app_users u ON u.id = r.app_user_id"
        " WHERE r.board_id = (SELECT id FROM boards WHERE name = $1)"
        " ORDER BY r.value DESC, r.time_updated ASC, r.id ASC LIMIT $2";
    return ReadRecords(tx_.Exec(kSql, {board, static_cast<std::int64_t>(limit)}));
}

std::optional<RecordRow> PgRecordRepository::Find(std::int64_t boardId, std::int64_t appUserId) {
    static const std::string sql =
        std::string(kSelect) + "WHERE r.board_id = $1 AND r.app_user_id = $2";
    const PgResult rows = tx_.Exec(sql, {boardId, appUserId});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadRecord(rows, 0);
}

std::int64_t PgRecordRepository::RankOf(std::int64_t boardId, std::int64_t value,
                                        std::int64_t timeUpdated, std::int64_t id) {
    // Higher values: at each level, the buckets after the value's own bucket
    // within the same parent (at the top level, every later bucket). Each
    // higher value is counted at exactly one level: the one below the
    // smallest range the two values share. Equal values that come first by
    // (time_updated, id) are a range of the board's index.
    static const std::string sql = RankSql(kCountLevels);
    std::vector<PgValue> params = {boardId, value, timeUpdated, id};
    params.reserve(4 + 2 * kCountLevels);
    for (int level = 0; level < kCountLevels; ++level) {
        const std::int64_t bucket = value >> (4 * level);
        const std::int64_t last =
            level + 1 < kCountLevels ? (bucket | 15) : std::numeric_limits<std::int64_t>::max();
        params.emplace_back(bucket);
        params.emplace_back(last);
    }
    // Planned once per connection (see Configure in PgDatabase.cpp): the
    // generic plan is as fast for every value as one made for its 36 values.
    const std::int64_t ahead = tx_.Exec(sql, params).Int(0, 0);
    return ahead + 1;
}

std::vector<RecordRow> PgRecordRepository::Board(std::int64_t boardId, int limit) {
    // The board's name is read once for the whole list rather than joined on
    // every row.
    static constexpr const char* kSql =
        "SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated,"
        " (SELECT name FROM boards WHERE id = $1), r.value, u.username, u.country, r.data"
        " FROM records r JOIN app_users u ON u.id = r.app_user_id"
        " WHERE r.board_id = $1 ORDER BY r.value DESC, r.time_updated ASC, r.id ASC LIMIT $2";
    return ReadRecords(tx_.Exec(kSql, {boardId, static_cast<std::int64_t>(limit)}));
}

std::vector<RecordRow> PgRecordRepository::OfUser(std::int64_t appUserId, int limit) {
    static const std::string sql =
        std::string(kSelect) + "WHERE r.app_user_id = $1 ORDER BY b.name LIMIT $2";
    return ReadRecords(tx_.Exec(sql, {appUserId, static_cast<std::int64_t>(limit)}));
}

}  // namespace Korvane::Cryptsum::Server
