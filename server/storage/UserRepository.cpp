/*
 * Reads and writes app_users rows through prepared statements on one SQLite connection that the
 * caller owns. NameTaken, Insert and Rename derive both look-alike skeletons from the name by the
 * same call, so stored and searched values stay comparable. FillMissingSkeletons computes them for
 * rows that lack one. NameTaken only looks: the table's constraints still decide when the name is
 * written.
 */
#include "server/storage/UserRepository.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

#include "server/storage/Statement.h"
#include "server/tasks/UsernameRules.h"

namespace Korvane::Cryptsum::Server {

namespace {

// ReadUser takes these columns by position, so the order here and there must change together.
constexpr const char* kColumns = "SELECT id, app_id, username, passcode_salt, passcode_hash ";

UserRow ReadUser(const Statement& st) {
    return UserRow{st.Int(0), st.Int(1), st.Text(2), st.Blob(3), st.Blob(4)};
}

// A skeleton ICU could not make is stored as NULL, which matches nothing.
Statement& BindSkeleton(Statement& st, int index, const std::string& skeleton) {
    return skeleton.empty() ? st.BindNull(index) : st.Bind(index, skeleton);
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

// `self` keeps a player's own row from blocking its rename: when player 7 picks a name that looks
// like its present one, id != 7 leaves that row out.
bool UserRepository::NameTaken(const std::string& username, std::int64_t self) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
    Statement st(db_,
                 "SELECT 1 FROM app_users WHERE (username = ?1 OR skeleton = ?2"
                 " OR folded_skeleton = ?3) AND id != ?4 LIMIT 1");
    st.Bind(1, username);
    // Comparing with a NULL is never true in SQL, so a missing skeleton drops out of the OR and
    // the other terms still decide.
    BindSkeleton(st, 2, look.skeleton);
    BindSkeleton(st, 3, look.foldedSkeleton);
    st.Bind(4, self);
    return st.Step();
}

std::int64_t UserRepository::Insert(const UserRow& user, std::int64_t now) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(user.username);
    Statement st(db_,
                 "INSERT INTO app_users (app_id, username, passcode_salt, passcode_hash,"
                 " time_created, skeleton, folded_skeleton) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    st.Bind(1, user.appId)
        .Bind(2, user.username)
        .Bind(3, user.passcodeSalt)
        .Bind(4, user.passcodeHash)
        .Bind(5, now);
    BindSkeleton(st, 6, look.skeleton);
    BindSkeleton(st, 7, look.foldedSkeleton);
    st.Run();
    // The connection remembers only its latest insert, so this must be read before anything else
    // inserts on db_.
    return sqlite3_last_insert_rowid(db_);
}

void UserRepository::Rename(std::int64_t id, const std::string& username) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
    Statement st(db_,
                 "UPDATE app_users SET username = ?2, skeleton = ?3, folded_skeleton = ?4"
                 " WHERE id = ?1");
    st.Bind(1, id).Bind(2, username);
    BindSkeleton(st, 3, look.skeleton);
    BindSkeleton(st, 4, look.foldedSkeleton);
    st.Run();
}

std::size_t UserRepository::FillMissingSkeletons() {
    // The rows are collected first, so that the SELECT is finished before the updates change the
    // columns it filters on.
    std::vector<std::pair<std::int64_t, std::string>> missing;
    {
        // In id order, the lowest id gets a shared skeleton: if rows 3 and 8 look alike, 3 is
        // filled, while 8 keeps NULL and is counted in `left`.
        Statement st(db_,
                     "SELECT id, username FROM app_users"
                     " WHERE skeleton IS NULL OR folded_skeleton IS NULL ORDER BY id");
        while (st.Step()) missing.emplace_back(st.Int(0), st.Text(1));
    }
    std::size_t left = 0;
    for (const auto& [id, username] : missing) {
        const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
        // OR IGNORE: a skeleton an older row holds is left out, not an error.
        Statement first(db_,
                        "UPDATE OR IGNORE app_users SET skeleton = ?2"
                        " WHERE id = ?1 AND skeleton IS NULL");
        first.Bind(1, id);
        BindSkeleton(first, 2, look.skeleton).Run();
        // Separate from the first update, because OR IGNORE skips the whole row on a clash: a
        // taken skeleton must not cost the row its folded one.
        Statement second(db_,
                         "UPDATE OR IGNORE app_users SET folded_skeleton = ?2"
                         " WHERE id = ?1 AND folded_skeleton IS NULL");
        second.Bind(1, id);
        BindSkeleton(second, 2, look.foldedSkeleton).Run();
        // An ignored clash raises no error and an empty skeleton is stored as NULL, so the row is
        // read again; it counts once even when both are missing.
        Statement check(db_,
                        "SELECT 1 FROM app_users WHERE id = ?1"
                        " AND (skeleton IS NULL OR folded_skeleton IS NULL)");
        check.Bind(1, id);
        if (check.Step()) ++left;
    }
    return left;
}

}  // namespace Korvane::Cryptsum::Server
