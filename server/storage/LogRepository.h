#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// One analytics entry sent by the game.
struct LogEntry {
    std::int64_t appId = 0;
    std::int64_t appUserId = 0;  // 0: none
    std::int64_t sessionId = 0;
    std::string name;
    std::string value;
    std::string data = "{}";
    // The game's id for the entry (its data's "id"); empty: none.
    std::string logId;
    std::int64_t timeCreated = 0;
};

/// SQL for the app_logs table.
class LogRepository {
  public:
    explicit LogRepository(sqlite3* db) : db_(db) {}

    // Stores the entry; false (and nothing stored) when the app already has an
    // entry with its id.
    bool Insert(const LogEntry& entry);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
