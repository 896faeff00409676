// The push token, received by the push client on its own thread, travels in
// the game's next run log to the real game server.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/RecordsFixture.h"
#include "services/push/NotificationMessagesFirebase.h"
#include "services/push/ServerPushClient.h"
#include "support/RealServerFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

// Adds to the server fixture a reset of the static state used here and a direct look into the
// server's database.
class RunLogToken : public engine::testing::RealServerFixture {
  protected:
    // These are static members that outlast a test. A leftover token would end the wait for
    // registration early, before this test's client had received its own.
    void ResetClassState() override {
        Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        Player::LogRecordFinished = false;
        Player::LogRecordQueued = false;
        Player::PushTokenSource = nullptr;
        NotificationMessagesFirebase::UserToken.Set("");
    }
    // The data of the run-start logs the server has stored.
    std::vector<std::string> StoredStartLogs() {
        std::vector<std::string> data;
        sqlite3* db = nullptr;
        // A connection of its own, read only, beside the running server. Failing to open or
        // prepare yields an empty list, which the polling caller treats as not stored yet.
        if (sqlite3_open_v2((dir / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT data FROM app_logs WHERE name = 'Start'", -1, &rows,
                                   nullptr) == SQLITE_OK) {
                while (sqlite3_step(rows) == SQLITE_ROW)
                    data.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
            }
            // Finalizing a null statement does nothing, so this also holds when preparing failed.
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return data;
    }
};

TEST_F(RunLogToken, TheRunLogCarriesTheTokenTheServerRegistered) {
    StartServer();
    engine::SceneManager::Register("Profile", [](engine::Scene&) {});
    engine::GameObject* controllers = LaunchControllers();
    auto* app = controllers->AddComponent<AppController>();
    app->_survivalData = kSurvivalTable;
    app->_adventureData = kAdventureTable;
    app->_playerRankData = kRankTable;
    auto* player = controllers->AddComponent<Player>();
    // As the game wires it.
    Player::PushTokenSource = [] { return NotificationMessagesFirebase::UserToken.Get(); };
    ServerPushClient::Options options;
    options.baseAPIURL = ApiUrl();
    options.appUsername = kAccount;
    options.appPassword = kAccountPassword;
    auto client = std::make_shared<ServerPushClient>(options);
    engine::GameObject* push = engine::GameObject::Create("push");
    // Kept inactive until its client is assigned, so that the component does not wake without one.
    push->SetActive(false);
    push->AddComponent<NotificationMessagesFirebase>()->client = client;
    push->SetActive(true);

    // Both are needed before the run starts: the player's data, and the token that the log is to
    // carry.
    ASSERT_TRUE(StepUntil([player] {
        return player->IsLoaded && !NotificationMessagesFirebase::UserToken.Get().empty();
    }));
    const std::string token = NotificationMessagesFirebase::UserToken.Get();
    player->StartCoroutine(player->LogStartRun("Survival_1"));
    std::vector<std::string> data;
    // The log travels asynchronously, so the database is read again until a row appears.
    ASSERT_TRUE(StepUntil([this, &data] {
        data = StoredStartLogs();
        return !data.empty();
    }));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_NE(data[0].find(token), std::string::npos) << data[0];
    // Releases the fixture's engine while `client` and the other locals still exist.
    engine.reset();
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
