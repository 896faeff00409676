#pragma once

// Application accounts on PostgreSQL. Isolation: read committed. Accounts are
// written only by the operator's commands; the one race, two instances adding
// the same account name, is decided by the name's unique index: the second
// insert waits for the first's commit and is refused inside a savepoint.

#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/AccountRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for the app_accounts table on PostgreSQL, as AccountRepository.
class PgAccountRepository {
  public:
    explicit PgAccountRepository(PgTransaction& tx) : tx_(tx) {}

    std::optional<AccountRow> FindByName(const std::string& name);
    /// The new account's id; 0, and the transaction going on, when the name
    /// exists.
    std::int64_t Insert(const std::string& name, const std::string& passwordHash, std::int64_t now);
    void UpdatePassword(std::int64_t id, const std::string& passwordHash);

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
