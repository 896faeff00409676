#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// A session as stored: the cookie token itself is never kept, only its hash.
struct SessionRow {
    std::int64_t id = 0;
    std::int64_t appId = 0;
    std::int64_t appUserId = 0;  // 0 while the session has no app user
    std::int64_t timeSeen = 0;
};

/// What the game says about itself when it opens a session.
struct SessionClient {
    std::string version;
    std::string device;
    std::string interface;
    std::string intent;
};

/// SQL for the sessions table.
class SessionRepository {
  public:
    explicit SessionRepository(sqlite3* db) : db_(db) {}

    std::int64_t Insert(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                        std::int64_t appUserId, const SessionClient& client, std::int64_t now);
    std::optional<SessionRow> FindByTokenHash(const std::vector<unsigned char>& tokenHash);
    void Touch(std::int64_t id, std::int64_t now);
    void SetUser(std::int64_t id, std::int64_t appUserId);
    void Delete(std::int64_t id);
    /// Removes every session last seen before `cutoff`.
    void DeleteIdleBefore(std::int64_t cutoff);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
