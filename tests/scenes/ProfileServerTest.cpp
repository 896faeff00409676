// The profile screen against the real game server: its offline state while the
// server is away, and the card of a level the game has just played.
#include <gtest/gtest.h>
#include <sodium.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "records/AppController.h"
#include "records/PerformanceDisplay.h"
#include "records/Player.h"
#include "records/PlayerPerformance.h"
#include "records/RecordsFixture.h"
#include "records/UsernameText.h"
#include "scenes/GameConfig.h"
#include "scenes/ProfileScene.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "support/EmbeddedGame.h"
#include "support/RealServerFixture.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Selvo::APIController;

// The tests here step against a real server in real time, and can stop it and bring it back. What
// the classes keep in static members is cleared through ResetClassState, so that one test's
// session does not reach the next.
class ProfileServer : public engine::testing::RealServerFixture {
  protected:
    void ResetClassState() override {
        APIController::ResetClassState();
        AppController::ResetClassState();
        Player::LogRecordFinished = false;
    }
    // The same server (port and database) up again after a stop.
    void RestartServer() {
        // The same port keeps the address the client already has valid, and the same database file
        // keeps the player's account, so the client can carry on where it was.
        Server::ServerSettings settings;
        settings.port = port;
        settings.databasePath = (dir / "server.db").string();
        settings.threads = 2;
        // The assignment destroys the old server before Start runs on the new one. An empty string
        // from Start means that it came up without an error.
        server = std::make_unique<Server::GameServer>(settings);
        ASSERT_EQ(server->Start(), "");
    }
    // The offline notice while it is shown.
    engine::GameObject* Offline() const {
        // A null result means that no such image was found, which lets the test wait for the
        // notice simply by asking until there is one.
        for (auto* image : engine::FindObjectsOfType<engine::Image>())
            if (image->gameObject()->name() == "Offline") return image->gameObject();
        return nullptr;
    }
};

TEST_F(ProfileServer, TheListSaysOfflineWhileTheServerIsAwayAndGoesOnWhenItAnswers) {
    StartServer();
    engine::GameObject* controllers = LaunchControllers();
    auto* app = controllers->AddComponent<AppController>();
    // The tables are set right after the component is added and before frames are stepped, so they
    // are there when the controller starts.
    app->_survivalData = kSurvivalTable;
    app->_adventureData = kAdventureTable;
    app->_playerRankData = kRankTable;
    auto* player = controllers->AddComponent<Player>();
    // Both the session and the profile have to be ready before the server is stopped, or the
    // profile would never finish loading.
    ASSERT_TRUE(StepUntil([player] { return AppController::IsInitialized && player->IsLoaded; }));
    // A score on Crypt (1), as if just played.
    player->CreateSurvivalStatus(1);
    // The score goes straight into the profile. No record is sent to the server, yet the level now
    // counts as scored and its board must be fetched.
    player->SurvivalStatusDatas[1].MaxScore = 70;

    // Stopped before the screen opens, so that its first request already finds no server.
    server->Stop();
    engine::SceneManager::Register(ProfileScene::kName, ProfileScene::Build);
    engine::SceneManager::LoadScene(ProfileScene::kName);
    StepFor(0.1);
    auto* performance = engine::FindObjectOfType<PlayerPerformance>();
    ASSERT_NE(performance, nullptr);
    // A shorter pause between tries keeps the test quick: at half a second, many tries fit into
    // the 20 seconds allowed below.
    performance->retryDelay = 0.5f;
    ASSERT_TRUE(StepUntil([this] { return Offline() != nullptr; }))
        << "a board that cannot be fetched says so";
    // The notice is held by reference because the lookup no longer finds it once it is hidden. The
    // reference also shows whether the object still exists, which is checked before its state is
    // read.
    const engine::Ref<engine::GameObject> notice = Offline();
    EXPECT_FALSE(performance->IsListed());

    RestartServer();
    // Nothing reloads the screen here: the list that was waiting has to finish by its own further
    // tries.
    ASSERT_TRUE(StepUntil([performance] { return performance->IsListed(); }, 20.0));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->activeInHierarchy()) << "the notice goes once the server answers";
    // Just the level's status was given a score, so there is one card and no overall one.
    ASSERT_EQ(performance->Cards().size(), 1u);
    // A card fills itself when it starts, so its name is read after a little more time.
    StepFor(0.1);
    EXPECT_EQ(performance->Cards()[0]->_name->text(), "Crypt");
}

TEST_F(ProfileServer, ARenameTheServerRefusesShowsItsReasonAndAnAcceptedOneIsKept) {
    StartServer();
    engine::GameObject* controllers = LaunchControllers();
    auto* app = controllers->AddComponent<AppController>();
    app->_survivalData = kSurvivalTable;
    app->_adventureData = kAdventureTable;
    app->_playerRankData = kRankTable;
    auto* player = controllers->AddComponent<Player>();
    ASSERT_TRUE(StepUntil([player] { return AppController::IsInitialized && player->IsLoaded; }));
    engine::SceneManager::Register(ProfileScene::kName, ProfileScene::Build);
    engine::SceneManager::LoadScene(ProfileScene::kName);
    StepFor(0.1);
    auto* username = engine::FindObjectOfType<UsernameText>();
    ASSERT_NE(username, nullptr);
    // The field opens with the name the profile holds, which the renames below then replace.
    ASSERT_EQ(username->_text->text(), player->Username);

    struct Case {
        std::string name, feedback;
    };
    // "ab" is one letter short of the minimum of three. "a<b>c" has five characters, so its length
    // passes and the brackets are what is refused. "Crypt Walker" has 12 characters and shows that
    // a space is accepted.
    for (const Case& c :
         {Case{"ab", "Change Username fail: Username must be 3 to 20 characters long"},
          Case{"a<b>c",
               "Change Username fail: Username may contain only letters, digits, "
               "spaces and _ - . & ' ! ?"},
          Case{"Crypt Walker", "Name changed sucessfully!"}}) {
        // The name is put in without raising the change event and the rename is called directly,
        // so no button is involved.
        username->_text->SetTextWithoutNotify(c.name);
        username->ChangeUsername();
        // Each expected text differs from the one before it, so an old message cannot end the wait
        // early.
        ASSERT_TRUE(StepUntil([&] {
            return username->_nameChangeFeedbackText->text() == c.feedback;
        })) << c.name
            << ": " << username->_nameChangeFeedbackText->text();
    }
    // The new name has to arrive in two places, the profile and the API controller.
    EXPECT_EQ(player->Username, "Crypt Walker");
    EXPECT_EQ(api->username, "Crypt Walker");
}

// From a fresh data folder: the game plays a Survival level against the
// embedded server, then the profile lists that level's board with first place.
TEST(ProfileEndToEnd, AFreshPlayerFindsTheCardOfTheLevelJustPlayed) {
    engine::testing::EmbeddedGame game("profile-test");
    ASSERT_TRUE(game.Start());
    {
        engine::testing::SceneHarness& harness = game.harness();

        Autoplay::AutoplayOptions options;
        options.level = "Survival_1";
        options.digitDelay = 0.1;
        options.gameSeed = 5;
        options.survivalSeconds = 25.0;
        std::ostringstream out;
        // A result other than 0 means that the run failed, and its output is then shown as the
        // reason.
        ASSERT_EQ(Autoplay::Run(harness.engine(), options, out), 0) << out.str();
        // The output must be one JSON value and nothing else, as the parser throws on further
        // text.
        const auto line = nlohmann::json::parse(out.str());
        const int score = line["score"].get<int>();
        // A level without a score gets no card, so a score of 0 would make the search below fail
        // for the wrong reason.
        ASSERT_GT(score, 0) << out.str();

        engine::SceneManager::LoadScene(ProfileScene::kName);
        harness.StepFrames(2);
        auto* performance = engine::FindObjectOfType<PlayerPerformance>();
        ASSERT_NE(performance, nullptr);
        ASSERT_TRUE(harness.StepUntil(
            [performance] {
                // The sleep gives the server's threads real time between frames. With at most
                // 20000 steps of at least 1 ms, a list that does not finish ends the wait after 20
                // seconds or more.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return performance->IsListed();
            },
            20000));
        // The cards need these frames to fill in their texts, and the search below goes by name.
        harness.StepFrames(2);
        const PerformanceDisplay* card = nullptr;
        // The card is found by its title rather than its place, as the overall card may stand in
        // the list too.
        for (const auto& c : performance->Cards())
            if (c->_name->text() == "Endless Sums") card = c.get();
        ASSERT_NE(card, nullptr) << "the played level has its card";
        // The card must show the very score that the run printed, which has gone through the
        // server and back. The new database holds no other player, so the rank is first.
        EXPECT_EQ(card->_maxScore->text(), std::to_string(score));
        EXPECT_EQ(card->_rank->text(), "#1");
        EXPECT_EQ(engine::FindObjectOfType<Player>()->SurvivalStatusDatas.at(1).Stars, 5)
            << "first place is worth five stars";
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
