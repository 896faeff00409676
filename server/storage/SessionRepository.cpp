/*
 * Runs the SQL for sessions, which are looked up by token hash and then touched, given a user or
 * deleted by row id. Having no app user is NULL in the table and 0 in the code: Insert turns 0
 * into NULL and FindByTokenHash turns it back. No method opens a transaction, so a caller whose
 * steps must hold together supplies one.
 */
#include "server/storage/SessionRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

std::int64_t SessionRepository::Insert(const std::vector<unsigned char>& tokenHash,
                                       std::int64_t appId, std::int64_t appUserId,
                                       const SessionClient& client, std::int64_t now) {
    Statement st(db_,
                 "INSERT INTO sessions (token_hash, app_id, app_user_id, version, device,"
                 " interface, intent, time_created, time_seen)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    st.Bind(1, tokenHash).Bind(2, appId);
    if (appUserId > 0) {
        st.Bind(3, appUserId);
    } else {
        st.BindNull(3);
    }
    // The eighth value fills both time_created and time_seen, so a new session starts out as just
    // seen.
    st.Bind(4, client.version)
        .Bind(5, client.device)
        .Bind(6, client.interface)
        .Bind(7, client.intent)
        .Bind(8, now);
    st.Run();
    return sqlite3_last_insert_rowid(db_);
}

std::optional<SessionRow> SessionRepository::FindByTokenHash(
    const std::vector<unsigned char>& tokenHash) {
    Statement st(db_,
                 "SELECT id, app_id, COALESCE(app_user_id, 0), time_seen FROM sessions"
                 " WHERE token_hash = ?1");
    st.Bind(1, tokenHash);
    if (!st.Step()) return std::nullopt;
    return SessionRow{st.Int(0), st.Int(1), st.Int(2), st.Int(3)};
}

void SessionRepository::Touch(std::int64_t id, std::int64_t now) {
    Statement st(db_, "UPDATE sessions SET time_seen = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, now);
    st.Run();
}

void SessionRepository::SetUser(std::int64_t id, std::int64_t appUserId) {
    Statement st(db_, "UPDATE sessions SET app_user_id = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, appUserId);
    st.Run();
}

void SessionRepository::Delete(std::int64_t id) {
    Statement st(db_, "DELETE FROM sessions WHERE id = ?1");
    st.Bind(1, id);
    st.Run();
}

void SessionRepository::DeleteIdleBefore(std::int64_t cutoff) {
    // The comparison is strict: with a cutoff of 1000, a session last seen at 999 goes and one
    // seen at 1000 stays.
    Statement st(db_, "DELETE FROM sessions WHERE time_seen < ?1");
    st.Bind(1, cutoff);
    st.Run();
}

}  // namespace Korvane::Cryptsum::Server
