// Analytics entries on PostgreSQL: one insert at read committed that ignores
// a repeated log id. The reasons are at the top of PgLogRepository.h.
#include "server/storage/postgres/PgLogRepository.h"

namespace Korvane::Cryptsum::Server {

bool PgLogRepository::Insert(const LogEntry& entry) {
    return tx_.Exec(
                  "INSERT INTO app_logs (app_id, app_user_id, session_id, name, value, data,"
                  " time_created, log_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"
                  " ON CONFLICT DO NOTHING",
                  {entry.appId, entry.appUserId > 0 ? PgValue(entry.appUserId) : PgValue(nullptr),
                   entry.sessionId, entry.name, entry.value, entry.data, entry.timeCreated,
                   entry.logId.empty() ? PgValue(nullptr) : PgValue(entry.logId)})
               .Affected() > 0;
}

}  // namespace Korvane::Cryptsum::Server
