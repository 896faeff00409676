#pragma once

// Players on PostgreSQL, where several server instances create and rename
// players at once.
//
// Isolation: read committed, with the unique indexes as the judge. A name is
// unique on lower(username) (ASCII case folded), and each of the two
// look-alike skeletons is unique too. NameTaken is only the friendly first
// look: two instances renaming to look-alike names at the same moment both
// find the name free, and then the index makes the second one's write wait
// for the first one's commit and refuses it. That write runs inside a
// savepoint (PgTransaction::ExecUnlessTaken), so the loser is told "taken"
// and its transaction goes on. No isolation level would add to this: the
// index decides over rows that no snapshot of the loser can see yet.
//
// FillMissingSkeletons, run by every instance as it starts, takes an advisory
// lock for its transaction, so that instances starting together fill the
// older names one after another, the later finding nothing left to do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/UserRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for the app_users table on PostgreSQL, with the rules of
/// UserRepository: names are unique without regard to ASCII case, and no two
/// rows share a look-alike skeleton (UsernameRules::LookAlike), which Insert
/// and Rename store with the name. A name refused by those rules leaves the
/// transaction usable.
class PgUserRepository {
  public:
    explicit PgUserRepository(PgTransaction& tx) : tx_(tx) {}

    /// Found whatever the case of the name's ASCII letters.
    std::optional<UserRow> FindByName(const std::string& username);
    std::optional<UserRow> FindById(std::int64_t id);
    /// True when a player other than `self` holds this name or one that passes
    /// for it (self 0: any player).
    bool NameTaken(const std::string& username, std::int64_t self = 0);
    /// The new player's id; 0, and nothing stored, when the name or a
    /// look-alike is taken.
    std::int64_t Insert(const UserRow& user, std::int64_t now);
    /// False, and nothing changed, when the name or a look-alike is taken by
    /// another player.
    bool Rename(std::int64_t id, const std::string& username);
    /// Gives the rows stored without skeletons their skeletons; a row whose
    /// skeleton an earlier row holds keeps none there, as that holder already
    /// refuses every name that looks like both. Returns the number of rows
    /// left with a skeleton missing.
    std::size_t FillMissingSkeletons();

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
