/*
 * Writes one analytics entry as a row of app_logs and tells from SQLite's change count whether a
 * row was added.
 */
#include "server/storage/LogRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

bool LogRepository::Insert(const LogEntry& entry) {
    Statement st(db_,
                 "INSERT INTO app_logs (app_id, app_user_id, session_id, name, value, data,"
                 " time_created, log_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                 " ON CONFLICT DO NOTHING");
    st.Bind(1, entry.appId);
    if (entry.appUserId > 0) {
        st.Bind(2, entry.appUserId);
    } else {
        st.BindNull(2);
    }
    st.Bind(3, entry.sessionId)
        .Bind(4, entry.name)
        .Bind(5, entry.value)
        .Bind(6, entry.data)
        .Bind(7, entry.timeCreated);
    // SQLite treats NULLs as distinct in a unique index, so entries without an id do not collide
    // over it.
    if (entry.logId.empty()) {
        st.BindNull(8);
    } else {
        st.Bind(8, entry.logId);
    }
    st.Run();
    return sqlite3_changes(db_) > 0;
}

}  // namespace Korvane::Cryptsum::Server
