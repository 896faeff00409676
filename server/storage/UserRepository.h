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

/// SQL for the app_users table. Names are unique without regard to ASCII case.
class UserRepository {
  public:
    explicit UserRepository(sqlite3* db) : db_(db) {}

    std::optional<UserRow> FindByName(const std::string& username);
    std::optional<UserRow> FindById(std::int64_t id);
    bool NameTaken(const std::string& username);
    /// Throws DatabaseError (a constraint) when the name is taken.
    std::int64_t Insert(const UserRow& user, std::int64_t now);
    /// Throws DatabaseError (a constraint) when the name is taken.
    void Rename(std::int64_t id, const std::string& username);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
