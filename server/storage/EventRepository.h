#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// An event as stored. `params` is a JSON array whose first element names the
/// level the event is played on; `code` is empty when joining needs no code.
struct EventRow {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string code;
    std::string params = "[]";
    std::int64_t timeStart = 0;
    std::int64_t timeEnd = 0;  // 0: no end
    std::int64_t timeCreated = 0;
    std::int64_t timeUpdated = 0;
};

/// SQL for events and their members.
class EventRepository {
  public:
    explicit EventRepository(sqlite3* db) : db_(db) {}

    std::int64_t Insert(const EventRow& event);
    /// Rewrites every field but the id and time_created; false when no such id.
    bool Update(const EventRow& event);
    std::optional<EventRow> Find(std::int64_t id);
    /// Newest start first.
    std::vector<EventRow> List(int limit);
    bool IsMember(std::int64_t eventId, std::int64_t appUserId);
    void AddMember(std::int64_t eventId, std::int64_t appUserId, std::int64_t now);
    std::set<std::int64_t> JoinedBy(std::int64_t appUserId);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server
