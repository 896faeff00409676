// The scoreboard screen against the game server run in-process, with the overall
// board seeded with 100,000 filler records: the player autoplays the first
// Adventure level, then the screen is opened from the menu several times. Prints
// the real time from the load request to the first frame drawn with the rows of
// the opening board and of the selected one, and the heap the screen holds with
// its 100 rows; saves the last frame drawn as a PNG.
//   cryptsum_scoreboard_bench OUT.png [WIDTH HEIGHT [open]]
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "platform/sdl/SceneRenderer.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/Scoreboard.h"
#include "records/ScoreboardContent.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "scenes/ScoreboardScene.h"
#include "server/EmbeddedServer.h"
#include "server/storage/Statement.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFillers = 100000;

// 100,000 filler players of another app, each with one record on "All".
void Seed(sqlite3* db) {
    using Server::ExecuteScript;
    using Server::Statement;
    ExecuteScript(db, "PRAGMA synchronous=OFF; BEGIN");
    ExecuteScript(db,
                  "INSERT OR IGNORE INTO app_accounts (id, name, password_hash, time_created)"
                  " VALUES (1000000000, 'bench-filler', '!', 0)");
    // The record statement finds its board by this name. If the row were missing, its SELECT would
    // yield nothing and the records would be left out without an error.
    ExecuteScript(db, "INSERT OR IGNORE INTO boards (name) VALUES ('All')");
    Statement user(db,
                   "INSERT INTO app_users (id, app_id, username, passcode_salt, passcode_hash,"
                   " time_created) VALUES (?1, 1000000000, ?2, x'00', x'00', 0)");
    Statement record(db,
                     "INSERT INTO records (board_id, app_user_id, app_id, value, data,"
                     " time_created, time_updated) SELECT id, ?1, 1000000000, ?2, '{}', ?3, ?3"
                     " FROM boards WHERE name = 'All'");
    // A fixed seed gives the same values and times in each run, so timings compare like with like.
    std::mt19937_64 random(42);
    for (int i = 1; i <= kFillers; ++i) {
        // Ids run from 1000000001 to 1000100000, just above the filler account's own id.
        const std::int64_t id = 1000000000LL + i;
        char name[32];
        // Every seventh name is long, so the rows vary in width: 7 gives
        // "filler-with-a-long-name00007", 8 gives "filler000008". The long form takes 28
        // characters and fits the buffer with its terminator.
        std::snprintf(name, sizeof name, i % 7 == 0 ? "filler-with-a-long-name%05d" : "filler%06d",
                      i);
        user.Bind(1, id).Bind(2, std::string(name));
        user.Run();
        user.Reset();
        const std::int64_t value = static_cast<std::int64_t>(random() % 100000);
        // Times are spread over 100 days (8,640,000 seconds).
        const std::int64_t time = 1700000000 + static_cast<std::int64_t>(random() % 8640000);
        record.Bind(1, id).Bind(2, value).Bind(3, time);
        record.Run();
        record.Reset();
    }
    // Recomputes the counts from the records, for 16 levels whose buckets grow sixteenfold: at
    // level l a value falls in bucket value >> (4 * l). A value of 1000 is counted in bucket 1000
    // at level 0, 62 at level 1, 3 at level 2 and 0 from level 3 on. It must run after the
    // inserts, or the counts would not match the rows.
    ExecuteScript(db,
                  "DELETE FROM board_counts;"
                  " WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels"
                  " WHERE l < 15) INSERT INTO board_counts (board_id, level, bucket, count)"
                  " SELECT board_id, l, value >> (4 * l), COUNT(*) FROM records, levels"
                  " GROUP BY board_id, l, value >> (4 * l)");
    ExecuteScript(db, "COMMIT");
}

// The figure covers the whole process, including the server running inside it, so readings mean
// most when compared with each other.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Sorts its own copy, leaving the caller's order alone. For an even count it takes the upper of
// the two middle values, and for no values it returns 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "scoreboard-bench.png";
    // The size counts only when both numbers are given; a width alone leaves 450 by 800.
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    if (sodium_init() < 0 || !GameData::LoadShared(AssetPaths::AssetsDirectory())) return 1;

    // The process id in the name keeps runs going on at the same time out of each other's
    // database.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("cryptsum-scoreboard-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string db = (folder / "server.sqlite3").string();
    Server::EmbeddedServer server;
    // The folder is empty, so this first start is what creates the tables that Seed fills. The
    // server is then stopped while the file is written directly, and started again on the same
    // file.
    auto started = server.Start(db, "bench", "bench-password-1");
    if (!started.ok) return std::fprintf(stderr, "%s\n", started.error.c_str()), 1;
    server.Stop();
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return 1;
    Seed(handle);
    sqlite3_close(handle);
    started = server.Start(db, "bench", "bench-password-1");
    if (!started.ok) return std::fprintf(stderr, "%s\n", started.error.c_str()), 1;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) return 1;
    int status = 0;
    {
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        // Drawing hangs on the engine's render event, so each StepFrames below also draws, and its
        // cost is part of the measured time.
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });
        GameConfig config;
        // The address is known only once the server has started, and the name and password must
        // match those given to Start.
        config.baseAPIURL = server.ApiBaseUrl();
        config.appUsername = "bench";
        config.appPassword = "bench-password-1";
        config.requestTimeout = 10;
        Scenes::RegisterAll(config);
        harness.Load(Scenes::kFirstScene);

        Autoplay::AutoplayOptions options;
        options.level = "Adventure_1";
        options.digitDelay = 0.1;
        options.gameSeed = 5;
        std::ostringstream line;
        if (Autoplay::Run(harness.engine(), options, line) != 0) {
            std::fprintf(stderr, "autoplay failed: %s\n", line.str().c_str());
            return 1;
        }
        std::printf("autoplay: %s", line.str().c_str());
        // The autoplay drives the engine at its own screen size.
        harness.engine().setScreenSize({float(width), float(height)});
        harness.StepFrames(10);
        // Taken after the autoplay and a few menu frames, as the baseline for the two scoreboard
        // readings.
        const size_t menuHeap = HeapInUse();

        // The opening board is replaced in the frame it lands by the selected one
        // (the same overall board, opened from the menu), so the rows first drawn
        // are the selected board's.
        std::vector<double> drawnAt, pinnedAt;
        size_t rows = 0, screenHeap = 0, loadingHeap = 0;
        for (int run = 0; run < 5 && status == 0; ++run) {
            const auto start = Clock::now();
            engine::SceneManager::LoadScene(ScoreboardScene::kName);
            Scoreboard* board = nullptr;
            bool drawn = false;
            while (true) {
                // The wait is in real time, since the server's answer does not follow the engine's
                // fixed step. The short sleep keeps the loop from spinning; it and the frame's own
                // cost limit how finely the times are resolved.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                harness.StepFrames(1);  // draws the frame
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!board) {
                    // Looked up again each frame until the requested scene has put its board in
                    // place.
                    board = engine::FindObjectOfType<Scoreboard>();
                    if (board && run == 0) loadingHeap = HeapInUse();
                }
                // Tested before the check for a missing board, so the limit also ends a wait in
                // which the scene never appears. The status set here stops the outer loop too.
                if (seconds > 30.0) {
                    std::fprintf(stderr, "the board was not shown within 30 s\n");
                    status = 1;
                    break;
                }
                if (!board) continue;
                // Rows count as shown only when the data has arrived, the loading graphic is
                // hidden and at least one row exists.
                if (!drawn && board->IsFetched() && !board->loadingGraphic->activeSelf() &&
                    board->_scoreboardContent->RowCount() > 0) {
                    drawnAt.push_back(seconds);
                    drawn = true;
                }
                // Checked only once rows were seen. Both can come true in the same frame, and then
                // the two lists get the same time.
                if (drawn && board->_scoreboardContent->pinned->gameObject()->activeSelf()) {
                    pinnedAt.push_back(seconds);
                    break;
                }
            }
            // Half a second of engine time lets the screen settle before its heap is read.
            harness.StepFrames(30);
            rows = board ? board->_scoreboardContent->RowCount() : 0;
            screenHeap = HeapInUse();
            // Going back to the menu makes the next open build the screen afresh. The fifth run
            // stays on the scoreboard, which the picture needs.
            if (run < 4) {
                engine::SceneManager::LoadScene(Scenes::kRoomMenu);
                harness.StepFrames(5);
            }
        }
        // "open" as the fourth argument: the picture shows the selector's list.
        if (argc > 4 && std::string(argv[4]) == "open")
            if (auto* board = engine::FindObjectOfType<Scoreboard>()) {
                board->_locationSelector->Show();
                harness.StepFrames(5);
            }
        // The software renderer draws into this surface, so the last frame can be saved from it
        // directly.
        IMG_SavePNG(surface, out.c_str());
        std::printf("rows shown: %zu\n", rows);
        // The median includes the first open.
        std::printf("rows drawn: first open %.3f s, median of %zu opens %.3f s\n",
                    drawnAt.empty() ? 0.0 : drawnAt.front(), drawnAt.size(), Median(drawnAt));
        std::printf("own row pinned: median %.3f s\n", Median(pinnedAt));
        // The loading figure comes from the first open, the one with rows from the last.
        std::printf("heap: menu %zu KiB, scoreboard loading %zu KiB, with %zu rows %zu KiB\n",
                    menuHeap / 1024, loadingHeap / 1024, rows, screenHeap / 1024);
    }
    // The scene renderer and the harness ended with the block above, so nothing draws through this
    // renderer any more.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    // The server has its database in the folder, so it stops before the folder is removed.
    server.Stop();
    std::filesystem::remove_all(folder);
    return status;
}
