// Sessions on PostgreSQL: one statement per operation at read committed, each
// UPDATE's and DELETE's condition checked again on the row's latest version.
// The reasons are at the top of PgSessionRepository.h.
#include "server/storage/postgres/PgSessionRepository.h"

namespace Korvane::Cryptsum::Server {

// A new session starts with time_created and time_seen both equal to `now`, since $8 fills both
// columns.
std::int64_t PgSessionRepository::Insert(const std::vector<unsigned char>& tokenHash,
                                         std::int64_t appId, std::int64_t appUserId,
                                         const SessionClient& client, std::int64_t now) {
    // An `appUserId` of 0 or less is stored as NULL, which FindByTokenHash reads back as 0, the
    // value callers take as no player.
    return tx_
        .Exec(
            "INSERT INTO sessions (token_hash, app_id, app_user_id, version, device, interface,"
            " intent, time_created, time_seen) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8)"
            " RETURNING id",
            {tokenHash, appId, appUserId > 0 ? PgValue(appUserId) : PgValue(nullptr),
             client.version, client.device, client.interface, client.intent, now})
        .Int(0, 0);
}

std::optional<SessionRow> PgSessionRepository::FindByTokenHash(
    const std::vector<unsigned char>& tokenHash) {
    const PgResult rows = tx_.Exec(
        "SELECT id, app_id, COALESCE(app_user_id, 0), time_seen FROM sessions"
        " WHERE token_hash = $1",
        {tokenHash});
    // Idleness is not judged here: a session past its time is still returned until it is deleted,
    // with time_seen for the caller to compare.
    if (rows.Rows() == 0) return std::nullopt;
    return SessionRow{rows.Int(0, 0), rows.Int(0, 1), rows.Int(0, 2), rows.Int(0, 3)};
}

void PgSessionRepository::Touch(std::int64_t id, std::int64_t now) {
    tx_.Exec("UPDATE sessions SET time_seen = $2 WHERE id = $1 AND time_seen < $2", {id, now});
}

// CreateUser calls this in the transaction that inserts the user, so both commit together; an
// unknown `id` changes nothing and is not reported.
void PgSessionRepository::SetUser(std::int64_t id, std::int64_t appUserId) {
    tx_.Exec("UPDATE sessions SET app_user_id = $2 WHERE id = $1", {id, appUserId});
}

bool PgSessionRepository::Delete(std::int64_t id) {
    return tx_.Exec("DELETE FROM sessions WHERE id = $1", {id}).Affected() > 0;
}

void PgSessionRepository::DeleteIdleBefore(std::int64_t cutoff) {
    // The comparison is strict: with a cutoff of 1000, a session last seen at 999 goes and one at
    // 1000 stays.
    tx_.Exec("DELETE FROM sessions WHERE time_seen < $1", {cutoff});
}

}  // namespace Korvane::Cryptsum::Server
