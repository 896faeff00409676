#include "server/storage/UserRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kColumns = "SELECT id, app_id, username, passcode_salt, passcode_hash ";

UserRow ReadUser(const Statement& st) {
    return UserRow{st.Int(0), st.Int(1), st.Text(2), st.Blob(3), st.Blob(4)};
}

}  // namespace

std::optional<UserRow> UserRepository::FindByName(const std::string& username) {
    Statement st(db_, std::string(kColumns) + "FROM app_users WHERE username = ?1");
    st.Bind(1, username);
    if (!st.Step()) return std::nullopt;
    return ReadUser(st);
}

std::optional<UserRow> UserRepository::FindById(std::int64_t id) {
    Statement st(db_, std::string(kColumns) + "FROM app_users WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadUser(st);
}

bool UserRepository::NameTaken(const std::string& username) {
    Statement st(db_, "SELECT 1 FROM app_users WHERE username = ?1");
    st.Bind(1, username);
    return st.Step();
}

std::int64_t UserRepository::Insert(const UserRow& user, std::int64_t now) {
    Statement st(db_,
                 "INSERT INTO app_users (app_id, username, passcode_salt, passcode_hash,"
                 " time_created) VALUES (?1, ?2, ?3, ?4, ?5)");
    st.Bind(1, user.appId)
        .Bind(2, user.username)
        .Bind(3, user.passcodeSalt)
        .Bind(4, user.passcodeHash)
        .Bind(5, now);
    st.Run();
    return sqlite3_last_insert_rowid(db_);
}

void UserRepository::Rename(std::int64_t id, const std::string& username) {
    Statement st(db_, "UPDATE app_users SET username = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, username);
    st.Run();
}

}  // namespace Korvane::Cryptsum::Server
