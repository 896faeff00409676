// The profile and the board fetches against the real game server library (see
// RealServerFixture).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/LevelSettingsData.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/RecordOutbox.h"
#include "records/RecordsFixture.h"
#include "support/RealServerFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;
using Selvo::APIController;
using Selvo::PlayerController;

// Passes every exchange on, but reports the first `loseAnswers` run logs as
// lost on the way back, after the server has handled them.
class LosingTransport final : public Selvo::HttpTransport {
  public:
    explicit LosingTransport(std::shared_ptr<Selvo::HttpTransport> inner)
        : inner_(std::move(inner)) {}
    Handle Submit(Selvo::HttpRequestSpec request) override {
        const auto query = Selvo::WebForm::Parse(request.url.substr(request.url.find('?') + 1));
        const bool log = query.Get("task") == "AppLog";
        const Handle handle = inner_->Submit(std::move(request));
        if (log && loseAnswers > 0) {
            --loseAnswers;
            lost_.insert(handle);
        }
        return handle;
    }
    std::optional<Selvo::HttpResult> Poll(Handle handle) override {
        auto result = inner_->Poll(handle);
        if (result && lost_.erase(handle)) {
            Selvo::HttpResult none;
            none.connectionError = true;
            none.error = "the answer was lost";
            return none;
        }
        return result;
    }
    void Cancel(Handle handle) override { inner_->Cancel(handle); }

    int loseAnswers = 0;

  private:
    std::shared_ptr<Selvo::HttpTransport> inner_;
    std::set<Handle> lost_;
};

class RecordsServer : public engine::testing::RealServerFixture {
  protected:
    void ResetClassState() override {
        APIController::ResetClassState();
        AppController::ResetClassState();
        Player::LogRecordFinished = false;
        Player::LogRecordQueued = false;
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

// Offline, the profile shows the local save; a new best waits in the outbox
// with the run logs and reaches the board, once, when the server is up, and
// only then is it registered, with its stars and rank.
TEST_F(RecordsServer, AWinWhileTheServerIsDownWaitsAndArrivesOnceItIsUp) {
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
    player->StartCoroutine(player->LogStartRun("Survival_1"));
    LevelSettingsData level = MakeLevel(Mode::Survival, 1, 90);
    FinishLevel(level);
    ASSERT_TRUE(StepUntil([] { return Player::LogRecordFinished; }, 5.0));
    StepFor(0.2);
    EXPECT_EQ(transport->Count("AppRecord"), 0u);
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 70);
    EXPECT_TRUE(Player::LogRecordQueued);
    std::vector<std::string> waiting;
    for (const auto& entry : RecordOutbox::Entries()) waiting.push_back(entry.name);
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(waiting, (std::vector<std::string>{"All", "Start", "Survival_1", "Survival_1_Win"}));

    StartServer(freePort);
    ASSERT_TRUE(StepUntil([] { return RecordOutbox::IsEmpty(); }));
    StepFor(0.5);
    EXPECT_TRUE(AppController::IsInitialized);
    EXPECT_TRUE(player->IsLoaded);
    EXPECT_EQ(player->Username, api->username);
    EXPECT_EQ(transport->Count("FetchRecords"), 1u);
    EXPECT_EQ(transport->Count("AppRecord", "Survival_1"), 1u);
    EXPECT_EQ(transport->Count("AppRecord", "All"), 1u);
    // The run logs: refused connections while down, then once each.
    EXPECT_EQ(transport->Count("AppLog", "Survival_1_Win"), 2u);
    EXPECT_EQ(transport->Count("AppLog", "Start"), 2u);
    const PerformanceData& status = player->SurvivalStatusDatas[1];
    EXPECT_EQ(status.MaxScore, 90);
    EXPECT_EQ(status.Stars, 3);
    EXPECT_EQ(status.Rank, 1);
    EXPECT_EQ(player->AllStatusData.MaxScore, 90);
    EXPECT_EQ(player->AllStatusData.Rank, 1);
    EXPECT_NE(prefs.GetString("locationStatus").find(R"("MaxScore":"90")"), std::string::npos);

    ASSERT_TRUE(FetchSurvivalBoard(1));
    const auto& board = AppController::SurvivalRecordDict.at(1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board.at(1).Score, 90);
    EXPECT_EQ(board.at(1).Username, player->Username);
}

// The transport loses the answer to the first run log after the server has
// stored it: the log waits, goes again with the same id, and the server keeps
// one row of it.
TEST_F(RecordsServer, ARunLogSentAgainAfterALostAnswerIsStoredOnce) {
    StartServer();
    Launch();
    player->outboxRetryDelay = 0.2f;
    auto losing = std::make_shared<LosingTransport>(transport);
    web->transport = losing;
    ASSERT_TRUE(Loaded());
    losing->loseAnswers = 1;
    player->StartCoroutine(player->LogStartRun("Adventure_2"));
    ASSERT_TRUE(StepUntil([this] { return transport->Count("AppLog") == 1; }));
    ASSERT_TRUE(StepUntil([] { return !RecordOutbox::IsEmpty(); }));
    const std::string id = nlohmann::json::parse(RecordOutbox::Entries().front().data)["id"];
    EXPECT_EQ(id.size(), 32u);
    ASSERT_TRUE(StepUntil([] { return RecordOutbox::IsEmpty(); }));
    EXPECT_EQ(transport->Count("AppLog", "Start"), 2u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value, log_id FROM app_logs WHERE name = 'Start'", -1,
                                 &rows, nullptr),
              SQLITE_OK);
    std::vector<std::pair<std::string, std::string>> stored;
    while (sqlite3_step(rows) == SQLITE_ROW)
        stored.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
    sqlite3_finalize(rows);
    sqlite3_close(db);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "Adventure_2");
    EXPECT_EQ(stored[0].second, id);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
