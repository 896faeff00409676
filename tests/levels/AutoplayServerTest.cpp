#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/CurlTransport.h"
#include "framework/web/WebController.h"
#include "framework/web/WebForm.h"
#include "levels/Autoplay.h"
#include "levels/LevelManager.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "support/EmbeddedGame.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

namespace {

// The libcurl transport, counting the record logs it sends.
class CountingTransport final : public Selvo::HttpTransport {
  public:
    Handle Submit(Selvo::HttpRequestSpec request) override {
        const auto query = Selvo::WebForm::Parse(request.url.substr(request.url.find('?') + 1));
        if (query.Get("task") == "AppRecord") ++records;
        return curl.Submit(std::move(request));
    }
    std::optional<Selvo::HttpResult> Poll(Handle handle) override { return curl.Poll(handle); }
    void Cancel(Handle handle) override { curl.Cancel(handle); }

    Selvo::CurlTransport curl;
    std::atomic<int> records{0};
};

}  // namespace

// The game as it starts, against a real game server on loopback: the autoplay
// plays the first Adventure level from the first scene and reports the score,
// the stars and the rank that the game showed; the server's board holds the
// score, and a repeat of the run that does not beat it logs no record.
TEST(AutoplayServerTest, WonLevelReportsTheBestAndTheRankFromTheServer) {
    engine::testing::EmbeddedGame game("levels-test");
    ASSERT_TRUE(game.Start());
    {
        engine::testing::SceneHarness& harness = game.harness();
        // The first scene holds the level manager for the whole game.
        engine::Ref<LevelManager> levels = LevelManager::Instance();
        ASSERT_TRUE(levels);
        auto transport = std::make_shared<CountingTransport>();
        engine::FindObjectOfType<Selvo::WebController>()->transport = transport;

        Autoplay::AutoplayOptions options;
        options.level = "Adventure_1";
        options.digitDelay = 0.1;
        options.gameSeed = 5;
        std::ostringstream out;
        ASSERT_EQ(Autoplay::Run(harness.engine(), options, out), 0) << out.str();
        const auto line = nlohmann::json::parse(out.str());
        const int score = line["score"].get<int>();
        EXPECT_EQ(line["completed"], true);
        EXPECT_GT(score, 0);
        EXPECT_EQ(line["newBest"], true);
        EXPECT_EQ(line["rank"], 1);  // the only player on the board
        const LevelData* row = nullptr;
        for (const LevelData& r : GameData::Shared()->AdventureLevels())
            if (r.Id == 1) row = &r;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(line["stars"].get<int>(), row->CalcStars(score, true));
        EXPECT_EQ(LevelManager::Instance(), levels.get());

        // The server's board of the level, as the game fetches it.
        const Player* profile = engine::FindObjectOfType<Player>();
        AppController* app = engine::FindObjectOfType<AppController>();
        ASSERT_TRUE(profile && app);
        app->StartCoroutine(app->FetchAdventureRecords(1));
        ASSERT_TRUE(harness.StepUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return AppController::IsAdventureFetched;
            },
            20000));
        const auto& board = AppController::AdventureRecordDict.at(1);
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(board.at(1).Username, profile->Username);
        EXPECT_EQ(board.at(1).Score, score);

        // The same run again: no new best, so no record goes to the server.
        const int recordsBefore = transport->records;
        EXPECT_GT(recordsBefore, 0);
        std::ostringstream again;
        ASSERT_EQ(Autoplay::Run(harness.engine(), options, again), 0) << again.str();
        const auto repeat = nlohmann::json::parse(again.str());
        ASSERT_LE(repeat["score"].get<int>(), score) << "the repeat must not beat the first run";
        EXPECT_EQ(repeat["completed"], true);
        EXPECT_EQ(repeat["newBest"], false);
        EXPECT_EQ(repeat["rank"], 1);
        EXPECT_EQ(transport->records, recordsBefore);
    }
}

}  // namespace Korvane::Cryptsum::testing
