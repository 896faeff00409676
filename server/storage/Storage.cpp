#include "server/storage/Storage.h"

#include "server/ServerSettings.h"
#include "server/storage/Database.h"
#include "server/storage/SqliteStorage.h"
#ifdef CRYPTSUM_SERVER_POSTGRES
#include "server/storage/postgres/PgStorage.h"
#endif

namespace Korvane::Cryptsum::Server {

bool IsPostgresUrl(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string MaskPassword(const std::string& database) {
    if (!IsPostgresUrl(database)) return database;
    // postgresql://user:password@host/db: the password is between the first
    // ':' after the scheme and the last '@' before the path.
    const std::size_t start = database.find("://") + 3;
    std::size_t end = database.find_first_of("/?", start);
    if (end == std::string::npos) end = database.size();
    const std::size_t at = database.rfind('@', end);
    std::string masked = database;
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = database.find(':', start);
        if (colon != std::string::npos && colon < at)
            masked = database.substr(0, colon + 1) + "***" + database.substr(at);
    }
    // A password given as a parameter (?password=...) is masked too.
    for (std::size_t pos = masked.find("password=", end); pos != std::string::npos;
         pos = masked.find("password=", pos + 1)) {
        if (pos > 0 && masked[pos - 1] != '?' && masked[pos - 1] != '&') continue;
        const std::size_t valueStart = pos + 9;
        std::size_t valueEnd = masked.find('&', valueStart);
        if (valueEnd == std::string::npos) valueEnd = masked.size();
        masked.replace(valueStart, valueEnd - valueStart, "***");
    }
    return masked;
}

std::string MaskPasswordIn(std::string text, const std::string& database) {
    if (database.empty()) return text;
    const std::string masked = MaskPassword(database);
    // The search goes on after each replacement: a URL with no password masks
    // to itself.
    for (std::size_t at = text.find(database); at != std::string::npos;
         at = text.find(database, at + masked.size()))
        text.replace(at, database.size(), masked);
    return text;
}

const std::vector<std::string>& SchemaTables() {
    static const std::vector<std::string> tables = {
        "app_accounts",       "app_users",    "sessions",      "boards",   "records",
        "board_counts",       "events",       "event_members", "app_logs", "push_devices",
        "push_subscriptions", "push_messages"};
    return tables;
}

std::unique_ptr<Storage> OpenStorage(const ServerSettings& settings, bool migrate,
                                     std::string& error) {
    if (IsPostgresUrl(settings.databasePath)) {
#ifdef CRYPTSUM_SERVER_POSTGRES
        return PgStorage::Open(settings.databasePath, settings.threads, migrate, error);
#else
        error = "this server was built without PostgreSQL support (libpqxx)";
        return nullptr;
#endif
    }
    std::unique_ptr<Database> db = Database::Open(settings.databasePath, settings.threads,
                                                  settings.createDatabase, error, migrate);
    if (db == nullptr) return nullptr;
    return std::make_unique<SqliteStorage>(std::move(db), settings.databasePath);
}

}  // namespace Korvane::Cryptsum::Server
