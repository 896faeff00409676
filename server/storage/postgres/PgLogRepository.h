#pragma once

// Analytics entries on PostgreSQL. Isolation: read committed. An entry is one
// insert that ignores an id the app already has (ON CONFLICT DO NOTHING on the
// partial unique index of app and log id): when the game sends a run log again
// and the two copies reach two instances at once, the second insert waits for
// the first's commit and stores nothing. Entries without an id are all kept.

#include "server/storage/LogRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for the app_logs table on PostgreSQL, as LogRepository.
class PgLogRepository {
  public:
    explicit PgLogRepository(PgTransaction& tx) : tx_(tx) {}

    /// Stores the entry; false (and nothing stored) when the app already has
    /// an entry with its id.
    bool Insert(const LogEntry& entry);

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server
