// Events on PostgreSQL: read committed; a join is one insert that ignores a
// member already there, after FindAndHold's share lock on the event. The
// reasons are at the top of PgEventRepository.h.
#include "server/storage/postgres/PgEventRepository.h"

#include <string>

namespace Korvane::Cryptsum::Server {

namespace {

// ReadEvent picks these columns by position, so adding or moving one here means changing its
// indexes too. The trailing space lets a WHERE or ORDER BY clause be appended directly.
constexpr const char* kSelect =
    "SELECT id, name, description, code, params, time_start, time_end, time_created,"
    " time_updated FROM events ";

EventRow ReadEvent(const PgResult& rows, std::size_t r) {
    return EventRow{rows.Int(r, 0),  rows.Text(r, 1), rows.Text(r, 2),
                    rows.Text(r, 3), rows.Text(r, 4), rows.Int(r, 5),
                    rows.Int(r, 6),  rows.Int(r, 7),  rows.Int(r, 8)};
}

}  // namespace

// The id inside `event` is ignored: the database assigns one and RETURNING hands it back from the
// same statement. Without an ON CONFLICT clause a refused insert raises an error, so reading row 0
// needs no check.
std::int64_t PgEventRepository::Insert(const EventRow& event) {
    return tx_
        .Exec(
            "INSERT INTO events (name, description, code, params, time_start, time_end,"
            " time_created, time_updated) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
            {event.name, event.description, event.code, event.params, event.timeStart,
             event.timeEnd, event.timeCreated, event.timeUpdated})
        .Int(0, 0);
}

// Affected counts the rows matched by id, not the fields that differ, so saving an unchanged event
// still gives true.
bool PgEventRepository::Update(const EventRow& event) {
    return tx_.Exec(
                  "UPDATE events SET name = $2, description = $3, code = $4, params = $5,"
                  " time_start = $6, time_end = $7, time_updated = $8 WHERE id = $1",
                  {event.id, event.name, event.description, event.code, event.params,
                   event.timeStart, event.timeEnd, event.timeUpdated})
               .Affected() > 0;
}

std::optional<EventRow> PgEventRepository::Find(std::int64_t id) {
    static const std::string sql = std::string(kSelect) + "WHERE id = $1";
    const PgResult rows = tx_.Exec(sql, {id});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadEvent(rows, 0);
}

std::optional<EventRow> PgEventRepository::FindAndHold(std::int64_t id) {
    // The lock lasts only as long as the transaction, so the check and the AddMember that relies
    // on it must share one. At SingleStatement it would be gone as soon as this read returned.
    static const std::string sql = std::string(kSelect) + "WHERE id = $1 FOR SHARE";
    const PgResult rows = tx_.Exec(sql, {id});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadEvent(rows, 0);
}

std::vector<EventRow> PgEventRepository::List(int limit) {
    // The id settles equal start times, which keeps the order stable between calls: of events 4
    // and 7 starting together, 7 comes first.
    static const std::string sql =
        std::string(kSelect) + "ORDER BY time_start DESC, id DESC LIMIT $1";
    // A limit of 0 gives an empty list, while PostgreSQL refuses a negative one with an error.
    const PgResult rows = tx_.Exec(sql, {static_cast<std::int64_t>(limit)});
    std::vector<EventRow> events;
    events.reserve(rows.Rows());
    for (std::size_t r = 0; r < rows.Rows(); ++r) events.push_back(ReadEvent(rows, r));
    return events;
}

// This takes no lock, so another instance may add the member right after a false answer.
// AddMember's own result is what settles such a race.
bool PgEventRepository::IsMember(std::int64_t eventId, std::int64_t appUserId) {
    return tx_.Exec("SELECT 1 FROM event_members WHERE event_id = $1 AND app_user_id = $2",
                    {eventId, appUserId})
               .Rows() > 0;
}

// A repeated join leaves the stored row alone: joining at 100 and again at 200 keeps time_joined
// at 100 and returns false. The event's times and code are not checked here; that is for the
// caller, after FindAndHold.
bool PgEventRepository::AddMember(std::int64_t eventId, std::int64_t appUserId, std::int64_t now) {
    return tx_.Exec(
                  "INSERT INTO event_members (event_id, app_user_id, time_joined)"
                  " VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                  {eventId, appUserId, now})
               .Affected() > 0;
}

std::set<std::int64_t> PgEventRepository::JoinedBy(std::int64_t appUserId) {
    const PgResult rows =
        tx_.Exec("SELECT event_id FROM event_members WHERE app_user_id = $1", {appUserId});
    std::set<std::int64_t> ids;
    for (std::size_t r = 0; r < rows.Rows(); ++r) ids.insert(rows.Int(r, 0));
    return ids;
}

}  // namespace Korvane::Cryptsum::Server
