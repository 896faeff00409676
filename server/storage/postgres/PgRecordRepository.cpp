// Boards and records on PostgreSQL. Writes run at read committed under row
// locks (the player's record, then the count rows in (level, bucket) order);
// a rank is one statement and so one snapshot. The reasons are at the top of
// PgRecordRepository.h.
#include "server/storage/postgres/PgRecordRepository.h"

#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "server/tasks/ErrorTexts.h"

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

// Appends bytes (a session's token hash) as one element in lowercase hex,
// or NULL when there are none, to an array in PostgreSQL's text form. Hex
// digits need no quoting.
void AppendHex(std::string& array, const std::vector<unsigned char>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    array += array.size() == 1 ? "" : ",";
    if (bytes.empty()) {
        array += "NULL";
        return;
    }
    for (const unsigned char byte : bytes) {
        array += kHex[byte >> 4];
        array += kHex[byte & 15];
    }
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
// The levels are the rows of one subquery: for each, a lateral sum over one
// range of the count index. The executor sets up one small plan, where a
// subquery for each level cost more to set up (about 16 plans a row) than
// its index lookups; and being lateral, each level's sum can only be an
// index probe (joined plainly, a generic plan turned to a hash join over all
// the board's count rows once the table grew: 175 ms a rank). The records
// are read in a subquery that the planner keeps whole (OFFSET 0), so that
// their keys stay conditions of that read and the rank is computed for the
// rows it gives, never for a player's records on other boards.
// `name` is the board name's column, `from` the rows (records r, app_users u).
std::string RankedSelect(int levels, const std::string& name, const std::string& from) {
    const std::string top = std::to_string(levels - 1);
    return "SELECT k.id, k.app_user_id, k.app_id, k.time_created, k.time_updated, k.name,"
           " k.value, k.username, k.country, k.data, 1 + (SELECT COUNT(*) FROM records e"
           " WHERE e.board_id = k.board_id AND e.value = k.value"
           " AND (e.time_updated, e.id) < (k.time_updated, k.id))"
           " + (SELECT COALESCE(SUM(s.n), 0) FROM generate_series(0, " +
           top +
           ") AS g(level) CROSS JOIN LATERAL (SELECT SUM(c.count) AS n FROM board_counts c"
           " WHERE c.board_id = k.board_id AND c.level = g.level"
           " AND c.bucket > (k.value >> (4 * g.level))"
           " AND c.bucket <= CASE WHEN g.level < " +
           top +
           " THEN (k.value >> (4 * g.level)) | 15"
           " ELSE 9223372036854775807 END) AS s)::bigint AS rank, k.board_id"
           " FROM (SELECT r.id, r.app_user_id, r.app_id, r.time_created, r.time_updated, " +
           name + " AS name, r.value, u.username, u.country, r.data, r.board_id " + from +
           " OFFSET 0) AS k";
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

std::vector<PgRecordRepository::SessionWithRanked> PgRecordRepository::FindSessionsWithRanked(
    const std::vector<std::pair<std::vector<unsigned char>, std::string>>& lookups) {
    // The lookups are the rows of the arrays in order; each is joined with
    // its session, board and record as the single statement joins its one.
    static const std::string sql =
        "SELECT q.ord, s.id, s.app_id, COALESCE(s.app_user_id, 0), s.time_seen, b.id, k.*"
        " FROM unnest($1::text[], $2::text[]) WITH ORDINALITY AS q(token, board, ord)"
        " JOIN sessions s ON s.token_hash = decode(q.token, 'hex')"
        " LEFT JOIN boards b ON b.name = q.board LEFT JOIN LATERAL (" +
        RankedSelect(kCountLevels, "q.board",
                     "FROM records r JOIN app_users u ON u.id = r.app_user_id"
                     " WHERE r.board_id = b.id AND r.app_user_id = s.app_user_id") +
        ") k ON true";
    std::vector<SessionWithRanked> found(lookups.size());
    if (lookups.empty()) return found;
    std::string tokens = "{", boards = "{";
    for (const auto& [token, board] : lookups) {
        AppendHex(tokens, token);
        AppendText(boards, board);
    }
    const PgResult rows = tx_.Exec(sql, {tokens + "}", boards + "}"});
    for (std::size_t r = 0; r < rows.Rows(); ++r) {
        const std::int64_t ord = rows.Int(r, 0);
        if (ord < 1 || ord > static_cast<std::int64_t>(lookups.size()))
            throw std::runtime_error("the session read answered for a lookup it was not given");
        SessionWithRanked& one = found[static_cast<std::size_t>(ord - 1)];
        one.session = SessionRow{rows.Int(r, 1), rows.Int(r, 2), rows.Int(r, 3), rows.Int(r, 4)};
        if (!rows.IsNull(r, 5)) one.boardId = rows.Int(r, 5);
        if (!rows.IsNull(r, 6))
            one.ranked = std::make_pair(ReadRecord(rows, r, 6), rows.Int(r, 16));
    }
    return found;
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

std::string PgRecordRepository::SessionSetupSql() {
    // A function of the connection's own (pg_temp), made when the connection
    // opens: nothing in the shared schema changes, so instances of two server
    // versions can run on one database side by side, each with its own.
    // Its parameters are the group's writes in order of arrival, as arrays
    // (p_board[i], p_user[i], ... are write i).
    //
    // When some write's player is to come from its session (p_token[i], the
    // hash in hex) or its board is known only by name (p_board[i] = 0), the
    // first statement reads those sessions and boards. A session is judged
    // at its first write of the group, as a request is judged before its
    // task: lapsed (removed, and each of its writes refused with 1), without
    // a player (refused with 2), or good, its last-seen time moved to that
    // write's time when it is older than the step. Later writes of the same
    // session see what that left, as one after another. The boards that do
    // not exist yet are then inserted in name order (ON CONFLICT DO NOTHING:
    // one that another transaction makes meanwhile is waited for and read by
    // the next statement), only for writes that were not refused.
    //
    // Every pass is then one statement at read committed: it locks the
    // existing records of the writes still to do in (board, player) order,
    // compares each write with the stored value and the earlier writes of the
    // same player (a lower or equal value changes nothing), updates the raised
    // records, inserts the new ones (ON CONFLICT DO NOTHING: a first record
    // that another transaction stored meanwhile is left for the next pass,
    // whose new snapshot finds it, and which locks and compares with it) and
    // moves the count rows of every changed record in one upsert, in (board,
    // level, bucket) order: only the levels below the range the old and new
    // values share. The last statement reads each write's record as now
    // stored with its rank; being a statement of its own, it sees the passes'
    // changes and every write committed before it.
    const std::string top = std::to_string(kCountLevels - 1);
    return R"sql(CREATE OR REPLACE FUNCTION pg_temp.cryptsum_keep_higher_group(
    p_board bigint[], p_user bigint[], p_app bigint[], p_value bigint[], p_data text[],
    p_now bigint[], p_board_name text[], p_token text[], p_expiry bigint[], p_touch bigint[])
RETURNS TABLE (o_ord bigint, o_improved boolean, o_id bigint, o_app_user_id bigint,
    o_app_id bigint, o_time_created bigint, o_time_updated bigint, o_board text, o_value bigint,
    o_username text, o_country text, o_data text, o_rank bigint, o_board_id bigint,
    o_refused integer)
LANGUAGE plpgsql AS $cryptsum$
DECLARE
    v_board bigint[] := p_board;
    v_user bigint[] := p_user;
    v_app bigint[] := p_app;
    v_refused integer[] := '{}';
    v_missing boolean := false;
    todo bigint[] := ARRAY(SELECT generate_subscripts(p_board, 1)::bigint);
    done_ord bigint[] := '{}';
    done_improved boolean[] := '{}';
    got_ord bigint[];
    got_improved boolean[];
BEGIN
    IF p_token IS NOT NULL OR array_position(p_board, 0) IS NOT NULL THEN
        WITH x AS MATERIALIZED (
            SELECT g.i AS ord, p_token[g.i] AS token, s.id AS sid, s.app_id,
                   COALESCE(s.app_user_id, 0) AS app_user_id, s.time_seen,
                   first_value(g.i) OVER (PARTITION BY s.id ORDER BY g.i) AS first_ord,
                   CASE WHEN p_board[g.i] <> 0 THEN p_board[g.i]
                        ELSE (SELECT b.id FROM boards b WHERE b.name = p_board_name[g.i])
                   END AS board_id
            FROM generate_subscripts(p_board, 1) AS g(i)
            LEFT JOIN sessions s ON s.token_hash = decode(p_token[g.i], 'hex')
        ), judged AS MATERIALIZED (
            SELECT x.*,
                   CASE WHEN x.token IS NULL THEN 0
                        WHEN x.sid IS NULL
                          OR p_now[x.first_ord] - x.time_seen > p_expiry[x.first_ord] THEN 1
                        WHEN x.app_user_id = 0 THEN 2
                        ELSE 0 END AS refused
            FROM x
        ), gone AS (
            DELETE FROM sessions s USING judged j
            WHERE j.ord = j.first_ord AND s.id = j.sid
              AND p_now[j.ord] - j.time_seen > p_expiry[j.ord]
        ), touched AS (
            UPDATE sessions s SET time_seen = p_now[j.ord] FROM judged j
            WHERE j.ord = j.first_ord AND s.id = j.sid
              AND p_now[j.ord] - j.time_seen <= p_expiry[j.ord]
              AND p_now[j.ord] - j.time_seen >= p_touch[j.ord]
              AND s.time_seen < p_now[j.ord]
        )
        SELECT array_agg(j.refused ORDER BY j.ord),
               array_agg(CASE WHEN j.token IS NULL THEN p_user[j.ord] ELSE j.app_user_id END
                         ORDER BY j.ord),
               array_agg(CASE WHEN j.token IS NULL THEN p_app[j.ord] ELSE j.app_id END
                         ORDER BY j.ord),
               array_agg(j.board_id ORDER BY j.ord),
               COALESCE(array_agg(j.ord::bigint ORDER BY j.ord) FILTER (WHERE j.refused = 0),
                        '{}'),
               COALESCE(bool_or(j.board_id IS NULL AND j.refused = 0), false)
        INTO v_refused, v_user, v_app, v_board, todo, v_missing
        FROM judged j;
        IF v_missing THEN
            INSERT INTO boards (name)
            SELECT DISTINCT p_board_name[t.ord] FROM unnest(todo) AS t(ord)
            WHERE v_board[t.ord] IS NULL
            ORDER BY 1
            ON CONFLICT (name) DO NOTHING;
            v_board := ARRAY(
                SELECT COALESCE(v_board[g.i],
                                (SELECT b.id FROM boards b WHERE b.name = p_board_name[g.i]))
                FROM generate_subscripts(p_board, 1) AS g(i) ORDER BY g.i);
        END IF;
    END IF;
    FOR pass IN 1..3 LOOP
        EXIT WHEN cardinality(todo) = 0;
        WITH w AS MATERIALIZED (
            SELECT t.ord, v_board[t.ord] AS board_id, v_user[t.ord] AS app_user_id,
                   v_app[t.ord] AS app_id, p_value[t.ord] AS value, p_data[t.ord] AS data,
                   p_now[t.ord] AS now
            FROM unnest(todo) AS t(ord)
        ), locked AS MATERIALIZED (
            SELECT r.board_id, r.app_user_id, r.value FROM records r
            WHERE (r.board_id, r.app_user_id) IN (SELECT w.board_id, w.app_user_id FROM w)
            ORDER BY r.board_id, r.app_user_id FOR UPDATE OF r
        ), judged AS MATERIALIZED (
            SELECT w.*, l.value AS stored,
                   COALESCE(w.value > GREATEST(l.value, max(w.value) OVER (
                       PARTITION BY w.board_id, w.app_user_id ORDER BY w.ord
                       ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)), true) AS improved
            FROM w LEFT JOIN locked l
              ON l.board_id = w.board_id AND l.app_user_id = w.app_user_id
        ), final AS MATERIALIZED (
            SELECT DISTINCT ON (j.board_id, j.app_user_id) j.* FROM judged j WHERE j.improved
            ORDER BY j.board_id, j.app_user_id, j.ord DESC
        ), raised AS (
            UPDATE records r SET value = f.value, data = f.data, time_updated = f.now
            FROM final f
            WHERE f.stored IS NOT NULL AND r.board_id = f.board_id
              AND r.app_user_id = f.app_user_id
            RETURNING r.id
        ), added AS (
            INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created,
                                 time_updated)
            SELECT f.board_id, f.app_user_id, f.app_id, f.value, f.data, f.now, f.now
            FROM final f WHERE f.stored IS NULL ORDER BY f.board_id, f.app_user_id
            ON CONFLICT (board_id, app_user_id) DO NOTHING
            RETURNING board_id, app_user_id, value
        ), moves AS (
            SELECT f.board_id, f.stored AS old_value, f.value AS new_value FROM final f
            WHERE f.stored IS NOT NULL
            UNION ALL
            SELECT a.board_id, NULL::bigint, a.value FROM added a
        ), deltas AS (
            SELECT m.board_id, g.level, d.bucket, SUM(d.delta) AS delta
            FROM moves m CROSS JOIN generate_series(0, )sql" +
           top + R"sql() AS g(level)
            CROSS JOIN LATERAL (VALUES (m.new_value >> (4 * g.level), 1),
                                       (m.old_value >> (4 * g.level), -1)) AS d(bucket, delta)
            WHERE d.bucket IS NOT NULL
              AND (m.old_value IS NULL
                   OR (m.old_value >> (4 * g.level)) <> (m.new_value >> (4 * g.level)))
            GROUP BY m.board_id, g.level, d.bucket
            HAVING SUM(d.delta) <> 0
        ), counted AS (
            INSERT INTO board_counts (board_id, level, bucket, count)
            SELECT d.board_id, d.level, d.bucket, d.delta FROM deltas d
            ORDER BY d.board_id, d.level, d.bucket
            ON CONFLICT (board_id, level, bucket)
            DO UPDATE SET count = board_counts.count + excluded.count
        )
        SELECT array_agg(j.ord) FILTER (WHERE j.stored IS NOT NULL OR a.value IS NOT NULL),
               array_agg(j.improved) FILTER (WHERE j.stored IS NOT NULL OR a.value IS NOT NULL),
               ARRAY(SELECT x.ord FROM judged x LEFT JOIN added y
                       ON y.board_id = x.board_id AND y.app_user_id = x.app_user_id
                     WHERE x.stored IS NULL AND y.value IS NULL ORDER BY x.ord)
        INTO got_ord, got_improved, todo
        FROM judged j LEFT JOIN added a
          ON a.board_id = j.board_id AND a.app_user_id = j.app_user_id;
        done_ord := done_ord || COALESCE(got_ord, '{}');
        done_improved := done_improved || COALESCE(got_improved, '{}');
    END LOOP;
    IF cardinality(todo) > 0 THEN
        RAISE EXCEPTION 'the record was removed by another transaction while being stored';
    END IF;
    -- The refused writes, with why; nothing of theirs was written.
    IF array_position(v_refused, 1) IS NOT NULL OR array_position(v_refused, 2) IS NOT NULL THEN
        RETURN QUERY SELECT g.i::bigint, false, NULL::bigint, NULL::bigint, NULL::bigint,
            NULL::bigint, NULL::bigint, NULL::text, NULL::bigint, NULL::text, NULL::text,
            NULL::text, NULL::bigint, NULL::bigint, v_refused[g.i]
        FROM generate_subscripts(v_refused, 1) AS g(i) WHERE v_refused[g.i] <> 0;
    END IF;
    IF cardinality(done_ord) = 0 THEN
        RETURN;
    END IF;
    -- Each record's rank once, however many of the group's writes were
    -- for it.
    RETURN QUERY WITH d AS MATERIALIZED (
        SELECT x.ord, x.improved, v_board[x.ord] AS board_id, v_user[x.ord] AS app_user_id
        FROM unnest(done_ord, done_improved) AS x(ord, improved)
    ), k AS MATERIALIZED ()sql" +
           RankedSelect(kCountLevels, "b.name",
                        "FROM (SELECT DISTINCT board_id, app_user_id FROM d) AS w"
                        " JOIN records r ON r.board_id = w.board_id"
                        " AND r.app_user_id = w.app_user_id"
                        " JOIN boards b ON b.id = r.board_id"
                        " JOIN app_users u ON u.id = r.app_user_id") +
           R"sql()
    SELECT d.ord, d.improved, k.id, k.app_user_id, k.app_id, k.time_created, k.time_updated,
           k.name, k.value, k.username, k.country, k.data, k.rank, k.board_id, 0
    FROM d LEFT JOIN k ON k.board_id = d.board_id AND k.app_user_id = d.app_user_id;
END
$cryptsum$)sql";
}

std::vector<PgRecordRepository::GroupOutcome> PgRecordRepository::KeepHigherRanked(
    const std::vector<GroupWrite>& writes) {
    std::vector<GroupOutcome> outcomes(writes.size());
    if (writes.empty()) return outcomes;
    std::string boards = "{", users = "{", apps = "{", values = "{", data = "{", nows = "{";
    std::string names = "{", tokens = "{", expiries = "{", steps = "{";
    bool sessions = false, named = false;
    for (const GroupWrite& write : writes) {
        AppendElement(boards, write.boardId);
        AppendElement(users, write.appUserId);
        AppendElement(apps, write.appId);
        AppendElement(values, write.value);
        AppendText(data, write.data);
        AppendElement(nows, write.now);
        AppendText(names, write.board);
        AppendHex(tokens, write.sessionHash);
        AppendElement(expiries, write.rules.expirySeconds);
        AppendElement(steps, write.rules.touchStep);
        sessions = sessions || !write.sessionHash.empty();
        named = named || write.boardId == 0;
    }
    // Left out when nothing needs them, so that the group's usual case reads
    // neither sessions nor boards.
    const PgValue none = nullptr;
    const PgResult rows = tx_.Exec(
        "SELECT * FROM pg_temp.cryptsum_keep_higher_group($1::bigint[], $2::bigint[],"
        " $3::bigint[], $4::bigint[], $5::text[], $6::bigint[], $7::text[], $8::text[],"
        " $9::bigint[], $10::bigint[])",
        {boards + "}", users + "}", apps + "}", values + "}", data + "}", nows + "}",
         named ? PgValue(names + "}") : none, sessions ? PgValue(tokens + "}") : none,
         sessions ? PgValue(expiries + "}") : none, sessions ? PgValue(steps + "}") : none});
    for (std::size_t r = 0; r < rows.Rows(); ++r) {
        const std::int64_t ord = rows.Int(r, 0);
        if (ord < 1 || ord > static_cast<std::int64_t>(writes.size()))
            throw std::runtime_error("the group write answered for a write it was not given");
        GroupOutcome& outcome = outcomes[static_cast<std::size_t>(ord - 1)];
        const std::int64_t refused = rows.Int(r, 14);
        if (refused != 0) {
            outcome.refusal = refused == 1 ? ErrorTexts::kNotAuthorized : ErrorTexts::kNoAppUser;
            continue;
        }
        outcome.improved = rows.Text(r, 1) == "t";
        if (!rows.IsNull(r, 2))
            outcome.ranked = std::make_pair(ReadRecord(rows, r, 2), rows.Int(r, 12));
    }
    return outcomes;
}

std::vector<bool> PgRecordRepository::KeepHigherAll(const std::vector<GroupWrite>& writes) {
    std::vector<bool> improved;
    improved.reserve(writes.size());
    for (const GroupOutcome& outcome : KeepHigherRanked(writes))
        improved.push_back(outcome.improved);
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
