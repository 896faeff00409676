// Players on PostgreSQL: read committed, the unique indexes on the folded name
// and on both skeletons deciding every race, a refused write undone by its
// savepoint. The reasons are at the top of PgUserRepository.h.
#include "server/storage/postgres/PgUserRepository.h"

#include <utility>
#include <vector>

#include "server/tasks/UsernameRules.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kColumns = "SELECT id, app_id, username, passcode_salt, passcode_hash ";

// The key of the advisory lock the skeleton filling runs under; any fixed
// number that nothing else in the database locks with.
constexpr std::int64_t kSkeletonLock = 0x43727970'74730002;

std::optional<UserRow> ReadUser(const PgResult& rows) {
    if (rows.Rows() == 0) return std::nullopt;
    return UserRow{rows.Int(0, 0), rows.Int(0, 1), rows.Text(0, 2), rows.Bytes(0, 3),
                   rows.Bytes(0, 4)};
}

// A skeleton ICU could not make is stored as NULL, which matches nothing.
PgValue Skeleton(const std::string& skeleton) {
    return skeleton.empty() ? PgValue(nullptr) : PgValue(skeleton);
}

}  // namespace

std::optional<UserRow> PgUserRepository::FindByName(const std::string& username) {
    static const std::string sql =
        std::string(kColumns) + "FROM app_users WHERE lower(username) = lower($1 COLLATE \"C\")";
    return ReadUser(tx_.Exec(sql, {username}));
}

std::optional<UserRow> PgUserRepository::FindById(std::int64_t id) {
    static const std::string sql = std::string(kColumns) + "FROM app_users WHERE id = $1";
    return ReadUser(tx_.Exec(sql, {id}));
}

bool PgUserRepository::NameTaken(const std::string& username, std::int64_t self) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
    return tx_.Exec(
                  "SELECT 1 FROM app_users WHERE (lower(username) = lower($1 COLLATE \"C\")"
                  " OR skeleton = $2 OR folded_skeleton = $3) AND id <> $4 LIMIT 1",
                  {username, Skeleton(look.skeleton), Skeleton(look.foldedSkeleton), self})
               .Rows() > 0;
}

std::int64_t PgUserRepository::Insert(const UserRow& user, std::int64_t now) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(user.username);
    const std::optional<PgResult> inserted = tx_.ExecUnlessTaken(
        "INSERT INTO app_users (app_id, username, passcode_salt, passcode_hash, time_created,"
        " skeleton, folded_skeleton) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
        {user.appId, user.username, user.passcodeSalt, user.passcodeHash, now,
         Skeleton(look.skeleton), Skeleton(look.foldedSkeleton)});
    return inserted ? inserted->Int(0, 0) : 0;
}

bool PgUserRepository::Rename(std::int64_t id, const std::string& username) {
    const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
    return tx_
        .ExecUnlessTaken(
            "UPDATE app_users SET username = $2, skeleton = $3, folded_skeleton = $4"
            " WHERE id = $1",
            {id, username, Skeleton(look.skeleton), Skeleton(look.foldedSkeleton)})
        .has_value();
}

std::size_t PgUserRepository::FillMissingSkeletons() {
    tx_.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {kSkeletonLock});
    // Read after the lock: at read committed this sees what an instance that
    // held the lock before has filled in.
    std::vector<std::pair<std::int64_t, std::string>> missing;
    {
        const PgResult rows = tx_.Exec(
            "SELECT id, username FROM app_users"
            " WHERE skeleton IS NULL OR folded_skeleton IS NULL ORDER BY id");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            missing.emplace_back(rows.Int(r, 0), rows.Text(r, 1));
    }
    std::size_t left = 0;
    for (const auto& [id, username] : missing) {
        const UsernameRules::Skeletons look = UsernameRules::LookAlike(username);
        // A skeleton an older row holds is left out, not an error.
        tx_.ExecUnlessTaken("UPDATE app_users SET skeleton = $2 WHERE id = $1 AND skeleton IS NULL",
                            {id, Skeleton(look.skeleton)});
        tx_.ExecUnlessTaken(
            "UPDATE app_users SET folded_skeleton = $2 WHERE id = $1 AND folded_skeleton IS NULL",
            {id, Skeleton(look.foldedSkeleton)});
        if (tx_.Exec("SELECT 1 FROM app_users WHERE id = $1"
                     " AND (skeleton IS NULL OR folded_skeleton IS NULL)",
                     {id})
                .Rows() > 0)
            ++left;
    }
    return left;
}

}  // namespace Korvane::Cryptsum::Server
