#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// An app user (an anonymous player).
struct UserRow {
    std::int64_t id = 0;
    std::int64_t appId = 0;
    std::string username;
    std::vector<unsigned char> passcodeSalt;
    std::vector<unsigned char> passcodeHash;
};

/// SQL for the app_users table. Names are unique without regard to ASCII case,
/// and no two rows share a look-alike skeleton (UsernameRules::LookAlike), which
/// Insert and Rename store with the name.
class UserRepository {
  public:
    explicit UserRepository(sqlite3* db) : db_(db) {}

    std::optional<UserRow> FindByName(const std::string& username);
    std::optional<UserRow> FindById(std::int64_t id);
    /// True when a player other than `self` holds this name or one that passes
    /// for it (self 0: any player).
    bool NameTaken(const std::string& username, std::int64_t self = 0);
    /// Throws DatabaseError (a constraint) when the name or a look-alike is taken.
    std::int64_t Insert(const UserRow& user, std::int64_t now);
    /// Throws DatabaseError (a constraint) when the name or a look-alike is taken.
    void Rename(std::int64_t id, const std::string& username);
    /// Gives the rows stored without skeletons (made before they were kept) their
    /// skeletons; a row whose skeleton an earlier row holds keeps none there, as
    /// that holder already refuses every name that looks like both. Returns the
    /// number of rows left with a skeleton missing. Run it in a transaction.
    std::size_t FillMissingSkeletons();

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
