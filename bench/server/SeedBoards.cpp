// Fills a server database with filler players and records for the load test:
// board "Bench_1k" with 1,000 records and "Bench_1m" with 1,000,000.
// Usage: cryptsum_server_bench_seed DB_PATH
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>

#include "server/GameServer.h"
#include "server/storage/Statement.h"

using namespace Korvane::Cryptsum::Server;

namespace {

// Filler ids run from 1000000001 to 1001000000, just above the id of the filler account.
constexpr int kUsers = 1000000;

// Does everything in one transaction, and a DatabaseError on the way passes to main. The last step
// empties board_counts and recounts every record once per level 0 to 15 by value >> (4 * level):
// 99,999 falls in bucket 6249 at level 1, 1 at level 4 and 0 from level 5 up.
void Seed(sqlite3* db) {
    ExecuteScript(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN");
    ExecuteScript(db,
                  "INSERT OR IGNORE INTO app_accounts (id, name, password_hash, time_created)"
                  " VALUES (1000000000, 'bench-filler', '!', 0)");
    ExecuteScript(db, "INSERT OR IGNORE INTO boards (name) VALUES ('Bench_1k'), ('Bench_1m')");
    Statement user(db,
                   "INSERT INTO app_users (id, app_id, username, passcode_salt, passcode_hash,"
                   " time_created) VALUES (?1, 1000000000, ?2, x'00', x'00', 0)");
    // The board id is looked up by name, so a name missing from boards inserts no row and raises
    // no error.
    Statement record(db,
                     "INSERT INTO records (board_id, app_user_id, app_id, value, data,"
                     " time_created, time_updated) SELECT id, ?1, 1000000000, ?2, '{}', ?3, ?3"
                     " FROM boards WHERE name = ?4");
    // The fixed seed gives the same values and times on every run.
    std::mt19937_64 random(42);
    for (int i = 1; i <= kUsers; ++i) {
        const std::int64_t id = 1000000000LL + i;
        char name[32];
        std::snprintf(name, sizeof name, "filler%07d", i);
        user.Bind(1, id).Bind(2, std::string(name));
        user.Run();
        user.Reset();
        // Values 0..99,999 with many ties, times spread over a day.
        const std::int64_t value = static_cast<std::int64_t>(random() % 100000);
        // Drawn once per player, so the first 1,000 players have the same value and time on both
        // boards.
        const std::int64_t time = 1700000000 + static_cast<std::int64_t>(random() % 86400);
        for (const std::string board : {"Bench_1m", "Bench_1k"}) {
            if (board == "Bench_1k" && i > 1000) continue;
            record.Bind(1, id).Bind(2, value).Bind(3, time).Bind(4, board);
            record.Run();
            record.Reset();
        }
        if (i % 100000 == 0) std::fprintf(stderr, "%d players\n", i);
    }
    // The rank counts, built as the schema migration builds them.
    ExecuteScript(db,
                  "DELETE FROM board_counts;"
                  " WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels"
                  " WHERE l < 15) INSERT INTO board_counts (board_id, level, bucket, count)"
                  " SELECT board_id, l, value >> (4 * l), COUNT(*) FROM records, levels"
                  " GROUP BY board_id, l, value >> (4 * l)");
    ExecuteScript(db, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DB_PATH\n", argv[0]);
        return 2;
    }
    ServerSettings settings;
    settings.databasePath = argv[1];
    settings.threads = 1;
    settings.createDatabase = true;
    // Opening the server first creates the file and applies the migrations, so the tables exist
    // before Seed writes to them over its own connection.
    GameServer server(settings);
    if (std::string error = server.Open(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    server.Stop();
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    try {
        Seed(db);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // Closing the connection before COMMIT rolls the whole seeding back.
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
