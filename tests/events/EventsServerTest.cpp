/*
 * Plays events end to end: rows are written straight into the database of a running embedded
 * server, the autoplayer joins and plays them through the game, and its JSON report is compared
 * with what the database holds afterwards. The SQL helpers open a connection of their own for one
 * statement string and close it again. The game has to be started before the rows go in, because
 * the insert expects the tables to exist. The plays share one game, so each meets what the earlier
 * ones left behind.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <ctime>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/web/CurlTransport.h"
#include "framework/web/WebController.h"
#include "levels/Autoplay.h"
#include "server/EmbeddedServer.h"
#include "support/EmbeddedGame.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

// Runs SQL on the server's database; the error text, empty on success.
std::string Execute(const std::string& file, const std::string& sql) {
    // sqlite3_open usually hands back a handle even when it fails, so the close below runs on both
    // paths; closing a null handle does nothing.
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) error = "open failed";
    char* message = nullptr;
    if (error.empty() && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        error = message ? message : "exec failed";
    // SQLite allocates the message, so SQLite has to free it, after its text was copied into
    // error. It stays null when nothing failed, which sqlite3_free accepts.
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

// One number from the server's database (-1 when there is none).
long long Number(const std::string& file, const std::string& sql) {
    // A failed open, a failed prepare and a result without rows all give -1. A NULL column gives 0
    // instead, as MAX does over no rows.
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        // The statement is finalized before the close, since sqlite3_close refuses a connection
        // that still has one open.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Joins and plays one event with a fixed game seed. The whole output has to be a single JSON
// document, otherwise parse throws and the test fails.
nlohmann::json Play(engine::testing::EmbeddedGame& game, int event, const std::string& code) {
    Autoplay::AutoplayOptions options;
    options.eventId = event;
    options.eventCode = code;
    options.digitDelay = 0.1;
    options.gameSeed = 5;
    std::ostringstream out;
    Autoplay::Run(game.harness().engine(), options, out);
    return nlohmann::json::parse(out.str());
}

}  // namespace

// A player joins a running event from the Events tab: a wrong code is refused
// with the server's text, the right one (spaces, "&" and "=" in it) joins, the
// run goes to the event's board with rank 1, and a completed event cannot be
// played.
TEST(EventsServerTest, AJoinedEventIsPlayedOntoItsBoardAndACompletedOneIsNot) {
    engine::testing::EmbeddedGame game("events-test");
    ASSERT_TRUE(game.Start());
    const std::string db = (game.folder() / "server.sqlite3").string();
    const long long now = static_cast<long long>(std::time(nullptr));
    // Event 1 began an hour ago and has end 0, so it is still open; event 2 ran from 20 to 10 days
    // ago (86400 seconds a day).
    const std::string insert =
        "INSERT INTO events(id, name, description, code, params, time_start, time_end, "
        "time_created, time_updated) VALUES "
        "(1, 'Cup', 'd', 'frost key & more=1', '[\"Adventure_1\"]', " +
        std::to_string(now - 3600) + ", 0, " + std::to_string(now) + ", " + std::to_string(now) +
        "), (2, 'Old', 'd', '', '[\"Adventure_1\"]', " + std::to_string(now - 20 * 86400) + ", " +
        std::to_string(now - 10 * 86400) + ", " + std::to_string(now) + ", " + std::to_string(now) +
        ")";
    ASSERT_EQ(Execute(db, insert), "");
    // The transport is swapped before the first play, so all three plays go through it.
    engine::FindObjectOfType<Selvo::WebController>()->transport =
        std::make_shared<Selvo::CurlTransport>();

    const auto refused = Play(game, 1, "WRONG");
    EXPECT_EQ(refused["joined"], false) << refused.dump();
    // value() falls back to an empty string, so a report without an error fails here too.
    EXPECT_FALSE(refused.value("error", std::string()).empty());

    const auto played = Play(game, 1, "frost key & more=1");
    ASSERT_EQ(played["joined"], true) << played.dump();
    EXPECT_EQ(played["completed"], true);
    EXPECT_EQ(played["rank"], 1);
    const long long score = played["score"].get<long long>();
    EXPECT_GT(score, 0);
    // With no record on the board the query gives 0, which the check above keeps from matching
    // score.
    EXPECT_EQ(Number(db,
                     "SELECT MAX(r.value) FROM records r JOIN boards b ON r.board_id = b.id "
                     "WHERE b.name = 'Event_1'"),
              score);

    // Joining still works after the end, and the empty code matches the row's; it is the play that
    // is turned down.
    const auto completed = Play(game, 2, "");
    EXPECT_EQ(completed["joined"], true) << completed.dump();
    EXPECT_EQ(completed["error"], "the event is not running");
}

}  // namespace Korvane::Cryptsum::testing
