// The profile and the board fetches against the real game server library (see
// RealServerFixture).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "content/LevelSettingsData.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/RecordsFixture.h"
#include "support/RealServerFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;
using Selvo::APIController;
using Selvo::PlayerController;

class RecordsServer : public engine::testing::RealServerFixture {
  protected:
    void ResetClassState() override {
        APIController::ResetClassState();
        AppController::ResetClassState();
        Player::LogRecordFinished = false;
    }

    // The long-lived controllers as the first scene makes them.
    void Launch() {
        engine::SceneManager::Register("Profile", [](engine::Scene&) {});
        engine::GameObject* controllers = LaunchControllers();
        app = controllers->AddComponent<AppController>();
        app->_survivalData = kSurvivalTable;
        app->_adventureData = kAdventureTable;
        app->_playerRankData = kRankTable;
        player = controllers->AddComponent<Player>();
    }
    // The game closed and opened again: a new engine, the stores kept.
    void Relaunch() {
        engine.reset();
        ResetClassState();
        engine = std::make_unique<engine::Engine>();
        Launch();
    }

    bool Loaded() {
        return StepUntil([this] { return AppController::IsInitialized && player->IsLoaded; });
    }

    // What the level manager does when a level ends.
    void FinishLevel(LevelSettingsData& level) {
        Player::LogRecordFinished = false;
        player->CompleteLevel(level, 0);
        player->WinLevel(level.Id, level.LevelMode);
        player->StartCoroutine(player->LogLevelCompletion(level.Id, level.Score, level.LevelMode));
    }
    bool FetchSurvivalBoard(std::int32_t id) {
        app->StartCoroutine(app->FetchSurvivalRecords(id));
        return StepUntil([] { return AppController::IsSurvivalFetched; });
    }

    AppController* app = nullptr;
    Player* player = nullptr;
};

TEST_F(RecordsServer, AWonLevelAndItsNewBestReachTheBoardAndComeBackAtTheNextLaunch) {
    StartServer();
    Launch();
    ASSERT_TRUE(Loaded());
    const std::string first = player->Username;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, api->username);

    LevelSettingsData level = MakeLevel(Mode::Survival, 1, 140);
    FinishLevel(level);
    ASSERT_TRUE(StepUntil([this] { return player->AllStatusData.Rank > 0; }));
    EXPECT_TRUE(Player::LogRecordFinished);
    EXPECT_EQ(transport->Count("AppLog", "Survival_1_Win"), 1u);
    const PerformanceData& status = player->SurvivalStatusDatas[1];
    EXPECT_EQ(status.MaxScore, 140);
    EXPECT_EQ(status.Stars, 4);
    EXPECT_EQ(status.Rank, 1);
    EXPECT_TRUE(status.Defeated);
    EXPECT_EQ(player->AllStatusData.MaxScore, 140);
    EXPECT_EQ(player->AllStatusData.Rank, 1);
    EXPECT_EQ(player->ReturnPlayerRank(1, 0, true), 1);

    // A second app user beats it: the board lists both in order.
    player->DeleteAppUser();
    ASSERT_TRUE(
        StepUntil([] { return Selvo::SceneController::GetActiveSceneName() == "Profile"; }));
    const std::string second = player->Username;
    ASSERT_FALSE(second.empty());
    ASSERT_NE(second, first);
    level.Score = 200;
    FinishLevel(level);
    ASSERT_TRUE(StepUntil([this] { return player->AllStatusData.Rank > 0; }));
    EXPECT_EQ(player->SurvivalStatusDatas[1].Rank, 1);

    ASSERT_TRUE(FetchSurvivalBoard(1));
    const auto& board = AppController::SurvivalRecordDict.at(1);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board.at(1).Username, second);
    EXPECT_EQ(board.at(1).Score, 200);
    EXPECT_EQ(board.at(2).Username, first);
    EXPECT_EQ(board.at(2).Score, 140);
    EXPECT_EQ(board.at(2).Rank, 2);
    EXPECT_EQ(player->ReturnPlayerRank(1, 0, false), 1);

    // Next launch with no local save: the statistics come from the server.
    prefs.DeleteKey("locationStatus");
    Relaunch();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(player->Username, second);
    ASSERT_TRUE(player->SurvivalStatusDatas.contains(1));
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 200);
    EXPECT_TRUE(player->SurvivalStatusDatas[1].Defeated);
    EXPECT_EQ(player->SurvivalStatusDatas[1].Stars, 4);
    EXPECT_EQ(player->AllStatusData.MaxScore, 200);
    EXPECT_EQ(player->_rankId, 14);
}

TEST_F(RecordsServer, ARecordLogMeetingAnExpiredSessionRenewsItOnceAndIsSentAgain) {
    StartServer(0, "server.db", 1);
    Launch();
    ASSERT_TRUE(Loaded());
    // Renamed first: the renewal must sign in under the new name, or the server
    // would not know the user and a new one would take the record.
    player->StartCoroutine(player->ChangeUsername("Renamed One", nullptr));
    ASSERT_TRUE(StepUntil([this] { return player->Username == "Renamed One"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));  // idle past the expiry

    const size_t authorizeBefore = transport->Count("Authorize");
    LevelSettingsData level = MakeLevel(Mode::Adventure, 2, 35);
    Player::LogRecordFinished = false;
    player->CompleteLevel(level, 0);
    ASSERT_TRUE(StepUntil([this] { return player->AllStatusData.Rank > 0; }));
    EXPECT_EQ(transport->Count("Authorize") - authorizeBefore, 1u);
    EXPECT_EQ(transport->Count("AppRecord", "Adventure_2"), 2u);
    EXPECT_EQ(transport->Count("AppRecord", "All"), 1u);
    EXPECT_EQ(player->AdventureStatusDatas[2].MaxScore, 35);
    EXPECT_EQ(player->AdventureStatusDatas[2].Stars, 4);
    EXPECT_EQ(player->AdventureStatusDatas[2].Rank, 1);
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u) << "only the first launch's";

    app->StartCoroutine(app->FetchAdventureRecords(2));
    ASSERT_TRUE(StepUntil([] { return AppController::IsAdventureFetched; }));
    const auto& board = AppController::AdventureRecordDict.at(2);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board.at(1).Username, "Renamed One");
}

TEST_F(RecordsServer, TheProfileCountsAsLoadedWhileTheServerIsDownAndFetchesOnceItIsUp) {
    StartServer();  // only to learn a free port
    const int freePort = port;
    server->Stop();
    server.reset();
    prefs.SetString("locationStatus",
                    R"({"1":{"SurvivalId":"1","Defeated":"True","MaxScore":"70","Stars":"3"}})");
    Launch();
    player->offlineLoadDelay = 0.5f;
    ASSERT_TRUE(StepUntil([this] { return player->IsLoaded; }, 5.0));
    EXPECT_FALSE(AppController::IsInitialized);
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 70);
    EXPECT_EQ(player->_countStars, 3);

    // A new best while offline releases the score panel and changes nothing.
    LevelSettingsData level = MakeLevel(Mode::Survival, 1, 90);
    FinishLevel(level);
    ASSERT_TRUE(StepUntil([] { return Player::LogRecordFinished; }, 5.0));
    StepFor(0.2);
    EXPECT_EQ(transport->Count("AppRecord"), 0u);
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 70);

    StartServer(freePort);
    ASSERT_TRUE(StepUntil([this] { return transport->Count("FetchRecords") == 1; }));
    StepFor(0.5);
    EXPECT_TRUE(AppController::IsInitialized);
    EXPECT_TRUE(player->IsLoaded);
    EXPECT_EQ(player->Username, api->username);
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 70) << "nothing on the server replaces it";
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
