#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// An application account (the credentials a game build authorises with).
struct AccountRow {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
};

/// SQL for the app_accounts table.
class AccountRepository {
  public:
    explicit AccountRepository(sqlite3* db) : db_(db) {}

    std::optional<AccountRow> FindByName(const std::string& name);
    /// Throws DatabaseError (a constraint) when the name exists.
    std::int64_t Insert(const std::string& name, const std::string& passwordHash, std::int64_t now);
    void UpdatePassword(std::int64_t id, const std::string& passwordHash);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
