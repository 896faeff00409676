#pragma once

// Events and their members on PostgreSQL, where players join on any instance
// while an operator edits or ends the event from another.
//
// Isolation: read committed. A join is one insert that ignores a member
// already there (ON CONFLICT DO NOTHING): two instances joining the same
// player at once store one row, and the second waits for the first's commit
// and reports that it added nothing. FindAndHold reads the event under a
// share lock (FOR SHARE) until the transaction ends, so that a join checks
// the event's times and code and adds the member as one step: an Update that
// ends the event meanwhile waits for the join, or the join reads the ended
// event; it never joins an event that had already ended. Share locks do not
// wait for each other, so joins never queue behind one another.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "server/storage/EventRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for events and their members on PostgreSQL, with the operations of
/// EventRepository.
class PgEventRepository {
  public:
    explicit PgEventRepository(PgTransaction& tx) : tx_(tx) {}

    std::int64_t Insert(const EventRow& event);
    /// Rewrites every field but the id and time_created; false when no such id.
    bool Update(const EventRow& event);
    std::optional<EventRow> Find(std::int64_t id);
    /// Find, and keep the event from being changed until the transaction ends.
    std::optional<EventRow> FindAndHold(std::int64_t id);
    /// Newest start first.
    std::vector<EventRow> List(int limit);
    bool IsMember(std::int64_t eventId, std::int64_t appUserId);
    /// False when the player was a member already.
    bool AddMember(std::int64_t eventId, std::int64_t appUserId, std::int64_t now);
    std::set<std::int64_t> JoinedBy(std::int64_t appUserId);

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
