#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "records/AppController.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

// The game as it starts, against a real game server on loopback: the autoplay
// plays the first Adventure level from the first scene and reports the score,
// the stars and the rank that the game showed, which the server confirms.
TEST(AutoplayServerTest, WonLevelReportsTheBestAndTheRankFromTheServer) {
    ASSERT_GE(sodium_init(), 0);
    const auto folder =
        std::filesystem::temp_directory_path() / ("cryptsum-levels-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Server::EmbeddedServer server;
    const auto started =
        server.Start((folder / "server.sqlite3").string(), "levels-test", "levels-password-1");
    ASSERT_TRUE(started.ok) << started.error;
    if (!GameData::Shared()) {
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    }
    Selvo::PlayerController::UseMemoryStores();
    Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
    Selvo::APIController::ResetClassState();
    AppController::ResetClassState();

    {
        engine::testing::SceneHarness harness;
        GameConfig config;
        config.baseAPIURL = server.ApiBaseUrl();
        config.appUsername = "levels-test";
        config.appPassword = "levels-password-1";
        config.requestTimeout = 10;
        Scenes::RegisterAll(config);
        harness.Load(Scenes::kFirstScene);

        Autoplay::AutoplayOptions options;
        options.level = "Adventure_1";
        options.digitDelay = 0.1;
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
    }
    Selvo::APIController::ResetClassState();
    AppController::ResetClassState();
    server.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace Korvane::Cryptsum::testing
