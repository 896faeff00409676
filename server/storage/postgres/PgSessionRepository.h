#pragma once

// Sessions on PostgreSQL: every instance reads and writes the same table, so a
// session opened on one instance is served by any other.
//
// Isolation: read committed. Each operation is one statement on one session's
// row (or, for the idle sweep, on the rows it removes), and PostgreSQL checks
// an UPDATE's or DELETE's condition again on the row's latest version once it
// has the row's lock. So:
// - Touch only moves time_seen forward: two instances touching the same
//   session with clocks a second apart never set it back.
// - DeleteIdleBefore spares a session that another instance touched while the
//   sweep ran: the sweep waits for that touch's commit, then finds the row no
//   longer idle.
// - A renewal (Delete of the old session, then Insert of the new) that two
//   instances serve at once for the same old session: the second Delete waits
//   for the first and reports that it removed nothing, so exactly one of them
//   replaced the old session (the other opens a new one as for a client that
//   came without one, as a renewal after the first would on SQLite).

#include <cstdint>
#include <optional>
#include <vector>

#include "server/storage/SessionRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for the sessions table on PostgreSQL, with the operations of
/// SessionRepository. The cookie token itself is never stored, only its hash.
class PgSessionRepository {
  public:
    explicit PgSessionRepository(PgTransaction& tx) : tx_(tx) {}

    std::int64_t Insert(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                        std::int64_t appUserId, const SessionClient& client, std::int64_t now);
    std::optional<SessionRow> FindByTokenHash(const std::vector<unsigned char>& tokenHash);
    /// Sets the last-seen time to `now` unless it is later already.
    void Touch(std::int64_t id, std::int64_t now);
    void SetUser(std::int64_t id, std::int64_t appUserId);
    /// False when there was no such session (another instance removed it).
    bool Delete(std::int64_t id);
    /// Removes every session last seen before `cutoff`.
    void DeleteIdleBefore(std::int64_t cutoff);

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
