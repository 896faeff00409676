// Application accounts on PostgreSQL: read committed, the unique name deciding
// a race. The reasons are at the top of PgAccountRepository.h.
#include "server/storage/postgres/PgAccountRepository.h"

namespace Korvane::Cryptsum::Server {

std::optional<AccountRow> PgAccountRepository::FindByName(const std::string& name) {
    const PgResult rows =
        tx_.Exec("SELECT id, name, password_hash FROM app_accounts WHERE name = $1", {name});
    if (rows.Rows() == 0) return std::nullopt;
    return AccountRow{rows.Int(0, 0), rows.Text(0, 1), rows.Text(0, 2)};
}

std::int64_t PgAccountRepository::Insert(const std::string& name, const std::string& passwordHash,
                                         std::int64_t now) {
    const std::optional<PgResult> inserted = tx_.ExecUnlessTaken(
        "INSERT INTO app_accounts (name, password_hash, time_created) VALUES ($1, $2, $3)"
        " RETURNING id",
        {name, passwordHash, now});
    return inserted ? inserted->Int(0, 0) : 0;
}

void PgAccountRepository::UpdatePassword(std::int64_t id, const std::string& passwordHash) {
    tx_.Exec("UPDATE app_accounts SET password_hash = $2 WHERE id = $1", {id, passwordHash});
}

}  // namespace Korvane::Cryptsum::Server
