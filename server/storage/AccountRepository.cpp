/*
 * Looks up, adds and re-hashes application accounts, each call preparing one statement on the
 * borrowed connection, which is never closed here.
 */
#include "server/storage/AccountRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

std::optional<AccountRow> AccountRepository::FindByName(const std::string& name) {
    Statement st(db_, "SELECT id, name, password_hash FROM app_accounts WHERE name = ?1");
    st.Bind(1, name);
    if (!st.Step()) return std::nullopt;
    return AccountRow{st.Int(0), st.Text(1), st.Text(2)};
}

std::int64_t AccountRepository::Insert(const std::string& name, const std::string& passwordHash,
                                       std::int64_t now) {
    Statement st(
        db_, "INSERT INTO app_accounts (name, password_hash, time_created) VALUES (?1, ?2, ?3)");
    st.Bind(1, name).Bind(2, passwordHash).Bind(3, now);
    st.Run();
    // The row id is kept per connection, so it must be read before anything else inserts on this
    // one.
    return sqlite3_last_insert_rowid(db_);
}

// An unknown id changes no row and is not reported to the caller.
void AccountRepository::UpdatePassword(std::int64_t id, const std::string& passwordHash) {
    Statement st(db_, "UPDATE app_accounts SET password_hash = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, passwordHash);
    st.Run();
}

}  // namespace Korvane::Cryptsum::Server
