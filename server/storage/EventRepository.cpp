/*
 * Stores events and their memberships in two tables through a connection it does not own. Find and
 * List share one column list and one row reader, so both return fully filled rows. Membership is
 * kept apart in event_members, which can be asked about one pair or for all the events of one
 * user.
 */
#include "server/storage/EventRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

namespace {

// The column order must match the indexes in ReadEvent and the field order of EventRow. The
// trailing space lets callers append their own clause.
constexpr const char* kSelect =
    "SELECT id, name, description, code, params, time_start, time_end, time_created,"
    " time_updated FROM events ";

EventRow ReadEvent(const Statement& st) {
    return EventRow{st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4),
                    st.Int(5), st.Int(6),  st.Int(7),  st.Int(8)};
}

}  // namespace

std::int64_t EventRepository::Insert(const EventRow& event) {
    Statement st(db_,
                 "INSERT INTO events (name, description, code, params, time_start, time_end,"
                 " time_created, time_updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.Bind(1, event.name)
        .Bind(2, event.description)
        .Bind(3, event.code)
        .Bind(4, event.params)
        .Bind(5, event.timeStart)
        .Bind(6, event.timeEnd)
        .Bind(7, event.timeCreated)
        .Bind(8, event.timeUpdated);
    st.Run();
    return sqlite3_last_insert_rowid(db_);
}

// Leaves time_created as stored, whatever the passed row holds.
bool EventRepository::Update(const EventRow& event) {
    Statement st(db_,
                 "UPDATE events SET name = ?2, description = ?3, code = ?4, params = ?5,"
                 " time_start = ?6, time_end = ?7, time_updated = ?8 WHERE id = ?1");
    st.Bind(1, event.id)
        .Bind(2, event.name)
        .Bind(3, event.description)
        .Bind(4, event.code)
        .Bind(5, event.params)
        .Bind(6, event.timeStart)
        .Bind(7, event.timeEnd)
        .Bind(8, event.timeUpdated);
    st.Run();
    // SQLite counts matched rows even when the new values equal the old ones, so false means that
    // no event has this id.
    return sqlite3_changes(db_) > 0;
}

std::optional<EventRow> EventRepository::Find(std::int64_t id) {
    Statement st(db_, std::string(kSelect) + "WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadEvent(st);
}

std::vector<EventRow> EventRepository::List(int limit) {
    // Latest start first; the id settles equal start times, so the order stays stable between
    // calls. SQLite treats a negative limit as no limit.
    Statement st(db_, std::string(kSelect) + "ORDER BY time_start DESC, id DESC LIMIT ?1");
    st.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<EventRow> rows;
    while (st.Step()) rows.push_back(ReadEvent(st));
    return rows;
}

bool EventRepository::IsMember(std::int64_t eventId, std::int64_t appUserId) {
    Statement st(db_, "SELECT 1 FROM event_members WHERE event_id = ?1 AND app_user_id = ?2");
    st.Bind(1, eventId).Bind(2, appUserId);
    return st.Step();
}

void EventRepository::AddMember(std::int64_t eventId, std::int64_t appUserId, std::int64_t now) {
    // A row that would break a uniqueness constraint is skipped without an error, leaving the
    // stored time_joined as it was.
    Statement st(db_,
                 "INSERT OR IGNORE INTO event_members (event_id, app_user_id, time_joined)"
                 " VALUES (?1, ?2, ?3)");
    st.Bind(1, eventId).Bind(2, appUserId).Bind(3, now);
    st.Run();
}

// Gets all of a user's event ids with one query, which spares a caller with many events an
// IsMember call for each.
std::set<std::int64_t> EventRepository::JoinedBy(std::int64_t appUserId) {
    Statement st(db_, "SELECT event_id FROM event_members WHERE app_user_id = ?1");
    st.Bind(1, appUserId);
    std::set<std::int64_t> ids;
    while (st.Step()) ids.insert(st.Int(0));
    return ids;
}

}  // namespace Korvane::Cryptsum::Server
