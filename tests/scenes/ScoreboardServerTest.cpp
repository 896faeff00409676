// The scoreboard screen against the real game server: the offline state while
// the server is down, and the player's row after a real autoplayed level.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/RecordsFixture.h"
#include "records/Scoreboard.h"
#include "records/ScoreboardContent.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "scenes/ScoreboardScene.h"
#include "server/EmbeddedServer.h"
#include "support/EmbeddedGame.h"
#include "support/RealServerFixture.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Selvo::APIController;

// The scoreboard runs here against a real server instead of scripted answers. The first test logs
// a score, stops the server, opens the screen to see it go offline, and starts the server again on
// the same port so that the same board object recovers. The second plays a whole level through the
// autoplay and compares the boards with the score it reported. Order matters in both: the score
// must be stored before the board is asked for it.
class ScoreboardServer : public engine::testing::RealServerFixture {
  protected:
    // These statics outlive a single test, so a level or event left in them would change the board
    // the next test opens on.
    void ResetClassState() override {
        APIController::ResetClassState();
        AppController::ResetClassState();
        Scoreboard::CurrentLevelIndex = -1;
        Scoreboard::CurrentEventID = -1;
    }
};

TEST_F(ScoreboardServer, AStoppedServerShowsOfflineUntilItAnswersAgain) {
    StartServer();
    engine::GameObject* controllers = LaunchControllers();
    auto* app = controllers->AddComponent<AppController>();
    // The tables are set before any frame is stepped towards IsInitialized.
    app->_survivalData = kSurvivalTable;
    app->_adventureData = kAdventureTable;
    app->_playerRankData = kRankTable;
    auto* player = controllers->AddComponent<Player>();
    ASSERT_TRUE(StepUntil([player] { return AppController::IsInitialized && player->IsLoaded; }));
    // This is the one row expected later. The wait below makes sure that the server has it before
    // it is stopped.
    auto record = api->LogRecord(321, "All");
    ASSERT_TRUE(StepUntil([&record] { return record->isComplete(); }));

    // Kept because the restarted server must answer on the port the client already uses.
    const int freePort = port;
    server->Stop();
    server.reset();
    engine::SceneManager::Register(ScoreboardScene::kName, ScoreboardScene::Build);
    engine::SceneManager::LoadScene(ScoreboardScene::kName);
    ASSERT_TRUE(StepUntil([] { return engine::FindObjectOfType<Scoreboard>() != nullptr; }));
    Scoreboard* board = engine::FindObjectOfType<Scoreboard>();
    // Short enough for several retries within the one second stepped below.
    board->retryDelay = 0.3f;
    ASSERT_TRUE(StepUntil([board] { return board->IsOffline(); }));
    EXPECT_TRUE(board->offlineGraphic->activeSelf());
    EXPECT_FALSE(board->loadingGraphic->activeSelf());
    EXPECT_EQ(board->_scoreboardContent->RowCount(), 0u);
    // It keeps trying while the server is down, and stays offline.
    const size_t tries = transport->Count("FetchRecords", "All");
    StepFor(1.0);
    EXPECT_GT(transport->Count("FetchRecords", "All"), tries);
    EXPECT_TRUE(board->IsOffline());

    StartServer(freePort);
    // The scene is not loaded again, so the board has to recover through its own retries.
    ASSERT_TRUE(StepUntil([board] { return board->IsFetched() && !board->IsOffline(); }));
    EXPECT_FALSE(board->offlineGraphic->activeSelf());
    ASSERT_TRUE(StepUntil([board] { return board->_scoreboardContent->RowCount() == 1u; }));
    const auto rows = board->_scoreboardContent->Rows();
    EXPECT_EQ(rows[0]->Data->Username, player->Username);
    // The score logged before the stop is still there, so the record survived the restart.
    EXPECT_EQ(rows[0]->Data->Score, 321);
}

// From a fresh data folder: a level played by the autoplay, then the scoreboard
// opened from the menu shows the player first with the level's score, on the
// overall board and on the level's own.
TEST(ScoreboardEndToEnd, AnAutoplayedLevelPutsThePlayerFirstOnTheBoards) {
    engine::testing::EmbeddedGame game("board-test");
    ASSERT_TRUE(game.Start());
    {
        engine::testing::SceneHarness& harness = game.harness();
        Autoplay::AutoplayOptions options;
        options.level = "Adventure_1";
        options.digitDelay = 0.1;
        // The seed is fixed, yet the score is not written into the test; it is read from the
        // autoplay's JSON output.
        options.gameSeed = 5;
        std::ostringstream out;
        ASSERT_EQ(Autoplay::Run(harness.engine(), options, out), 0) << out.str();
        const int score = nlohmann::json::parse(out.str())["score"].get<int>();
        const Player* player = engine::FindObjectOfType<Player>();
        ASSERT_TRUE(player && !player->Username.empty());

        engine::SceneManager::LoadScene(ScoreboardScene::kName);
        // Wraps a condition so that each check also sleeps a millisecond. The server answers in
        // real time, while simulated frames can run through much faster.
        auto slowly = [](auto condition) {
            return [condition] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return condition();
            };
        };
        ASSERT_TRUE(harness.StepUntil(
            slowly([] {
                const Scoreboard* board = engine::FindObjectOfType<Scoreboard>();
                return board && board->IsFetched() && board->_scoreboardContent->RowCount() > 0;
            }),
            20000));
        Scoreboard* board = engine::FindObjectOfType<Scoreboard>();
        // The ASSERT inside returns from this lambda only. It keeps rows[0] from being read on an
        // empty list, but the test itself goes on.
        auto expectFirst = [&] {
            harness.StepFrames(2);
            const auto rows = board->_scoreboardContent->Rows();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0]->_username->text(), player->Username);
            EXPECT_EQ(rows[0]->_score->text(), std::to_string(score));
            EXPECT_EQ(rows[0]->_rank->text(), "1");
            EXPECT_TRUE(rows[0]->IsHighlighted());
        };
        EXPECT_EQ(board->_locationSelector->captionText()->text(), "Overall");
        expectFirst();

        // The level's own board, picked in the selector.
        const int option = Scoreboard::LevelPosition(LevelSettingsData::Mode::Adventure, 1, -1) + 1;
        // The position is counted from 0 among the levels, and the 1 added to it skips the overall
        // option.
        board->_locationSelector->setValue(option);
        // IsFetched is already true from the overall board, so this wait watches the loading
        // graphic instead.
        ASSERT_TRUE(harness.StepUntil(slowly([board] {
                                          return !board->loadingGraphic->activeSelf() &&
                                                 board->_scoreboardContent->RowCount() > 0;
                                      }),
                                      20000));
        // The same score is expected again, since a fresh player has played just this one level.
        expectFirst();
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
