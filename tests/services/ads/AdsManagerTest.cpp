/*
 * Checks how the advert manager drives its provider and when it lets a scene change happen, using
 * a scripted provider that logs calls by name. The fixture installs provider, settings and memory
 * stores before any scene exists; each test then loads a battle scene whose manager starts on its
 * first frame. The tests play the provider's side by raising the advert's events by hand, step
 * frames, and compare the call log and the active scene's name. Provider, settings and the
 * game-over flag are global, so the fixture resets them afterwards.
 */
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedAdvertising.h"
#include "battle/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "framework/core/PlayerController.h"
#include "services/ads/InstallId.h"
#include "support/SceneHarness.h"

namespace {

using Korvane::Cryptsum::GameManager;
using Korvane::Selvo::PlayerController;

class AdsManagerTest : public ::testing::Test {
  protected:
    AdsManagerTest() {
        PlayerController::UseMemoryStores();
        // The sdk member already has its value here, since member initializers run before the
        // constructor body. It is set before the harness exists, so a manager finds it as soon as
        // a scene creates one.
        Advertising::SetCurrent(sdk);
        AdsManager::UseSettings("appkey001", "unit0000000000001");
        harness = std::make_unique<engine::testing::SceneHarness>();
        // These scenes stay empty because the tests look only at which name becomes active.
        for (const char* name : {"RoomMenu", "Scoreboard", "GameScene"})
            harness->Register(name, [](engine::Scene&) {});
    }
    ~AdsManagerTest() override {
        harness.reset();  // the managers go with their scene, then the provider
        Advertising::SetCurrent(nullptr);
        AdsManager::UseSettings("", "");
        GameManager::IsGameOver = false;
    }

    // A battle scene holding one manager, started (its first frame has run).
    AdsManager* LoadBattle() {
        // The game object owns the manager, so the returned pointer is good only until another
        // scene replaces this one.
        AdsManager* manager = nullptr;
        harness->Load("Battle", [&](engine::Scene&) {
            manager = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        });
        harness->StepFrames(1);
        // The init, create and load calls of the first frame are dropped, so a test lists only the
        // calls it caused itself.
        sdk->calls.clear();
        return manager;
    }
    std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }

    std::shared_ptr<ScriptedAdvertising> sdk = std::make_shared<ScriptedAdvertising>();
    std::unique_ptr<engine::testing::SceneHarness> harness;
};

TEST_F(AdsManagerTest, StartsTheProviderPreparesOneAdvertAndReleasesItWhenDisabled) {
    AdsManager* manager = nullptr;
    harness->Load("Battle", [&](engine::Scene&) {
        manager = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    });
    EXPECT_EQ(manager->appKey, "appkey001");
    EXPECT_EQ(manager->menuScene, "RoomMenu");
    EXPECT_EQ(sdk->OnInitSuccess.size(), 1u);  // subscribed when enabled, before it starts
    harness->StepFrames(1);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"init appkey001", "create unit0000000000001",
                                                    "load unit0000000000001"}));
    ASSERT_TRUE(manager->interstitialAd);
    EXPECT_EQ(sdk->last->Listeners(), 7u);

    // The user id is the install's random id, the same for every manager.
    ASSERT_EQ(sdk->userIds.size(), 1u);
    EXPECT_TRUE(InstallId::IsWellFormed(sdk->userIds[0])) << sdk->userIds[0];
    EXPECT_EQ(PlayerController::GetPref(InstallId::kPreferenceKey), sdk->userIds[0]);

    harness->SetPaused(true);
    harness->SetPaused(false);
    manager->gameObject()->SetActive(false);
    EXPECT_EQ(sdk->calls,
              (std::vector<std::string>{"init appkey001", "create unit0000000000001",
                                        "load unit0000000000001", "pause", "resume", "destroy"}));
    EXPECT_FALSE(manager->interstitialAd);
    // No listener may stay on a released advert or on the provider, or a later event would call
    // into a disabled manager.
    EXPECT_EQ(sdk->last->Listeners(), 0u);
    EXPECT_EQ(sdk->OnInitSuccess.size(), 0u);

    // Enabled again: subscribed again; a second success prepares a new advert.
    manager->gameObject()->SetActive(true);
    // The success is raised by hand, so the new advert shows that the restored subscription works.
    sdk->OnInitSuccess.Invoke();
    EXPECT_TRUE(manager->interstitialAd);
    EXPECT_EQ(sdk->last->Listeners(), 7u);

    harness->Load("Battle", [&](engine::Scene&) {
        engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    });
    harness->StepFrames(1);
    // This manager lives in a newly loaded scene, so the equal id has to come from something that
    // outlives the first manager.
    EXPECT_EQ(sdk->userIds.back(), sdk->userIds.front());
}

// Where a scene-changing button leads, and whether an advert comes first.
TEST_F(AdsManagerTest, ButtonsLeadThroughTheAdvertOnlyAfterAGameOver) {
    enum class Advert { None, NotReady, Ready };
    struct Case {
        const char* what;
        bool gameOver;
        Advert advert;
        const char* asked;
        bool shown;
        const char* loadedAtOnce;  // "" = nothing until the advert is done
    };
    // During play the asked name is not followed: the first row asks for Scoreboard and lands in
    // RoomMenu, the manager's menuScene. After a game over the asked scene is reached, at once
    // unless a ready advert is shown first.
    const Case cases[] = {
        {"during play", false, Advert::Ready, "Scoreboard", false, "RoomMenu"},
        {"during play, no advert", false, Advert::None, "GameScene", false, "RoomMenu"},
        {"game over, ready advert", true, Advert::Ready, "Scoreboard", true, ""},
        {"game over, advert not ready", true, Advert::NotReady, "Scoreboard", false, "Scoreboard"},
        {"game over, provider never started", true, Advert::None, "GameScene", false, "GameScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None makes the provider's start fail, so no advert object exists at all, while NotReady
        // has one that cannot be shown. Both switches act while the battle loads, so they are set
        // before it.
        sdk->succeeds = c.advert != Advert::None;
        sdk->readyOnCreate = c.advert == Advert::Ready;
        AdsManager* manager = LoadBattle();
        EXPECT_EQ(static_cast<bool>(manager->interstitialAd), c.advert != Advert::None);
        GameManager::IsGameOver = c.gameOver;

        manager->SetNextSceneName(c.asked);
        harness->StepFrames(2);
        EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "show"), c.shown ? 1 : 0);
        // An empty loadedAtOnce means the battle scene must still be active.
        EXPECT_EQ(Scene(), *c.loadedAtOnce ? c.loadedAtOnce : "Battle");
        if (!c.shown) continue;

        // The asked-for scene follows the advert's end, however many frames later.
        harness->StepSeconds(5.0);
        EXPECT_EQ(Scene(), "Battle");
        const ScriptedInterstitial& ad = *sdk->last;
        // Being displayed or clicked does not end an advert; only the close below may release the
        // waiting scene.
        sdk->last->OnAdDisplayed.Invoke(ad.Info());
        sdk->last->OnAdClicked.Invoke(ad.Info());
        harness->StepFrames(2);
        EXPECT_EQ(Scene(), "Battle");
        sdk->last->OnAdClosed.Invoke(ad.Info());
        harness->StepFrames(1);
        EXPECT_EQ(Scene(), "Scoreboard");
        // The exact list also shows that no further advert was created or loaded on the way out.
        EXPECT_EQ(sdk->calls, (std::vector<std::string>{"show", "destroy"}));
    }
}

TEST_F(AdsManagerTest, AnAdvertThatFailsToShowStillLeadsToTheScene) {
    AdsManager* manager = LoadBattle();
    GameManager::IsGameOver = true;
    manager->SetNextSceneName("GameScene");
    harness->StepFrames(1);
    ASSERT_EQ(Scene(), "Battle");
    // An advert that could not be displayed will not be closed by the player either, so this event
    // has to release the waiting scene as well.
    sdk->last->OnAdDisplayFailed.Invoke({2, "not ready"}, sdk->last->Info());
    harness->StepFrames(1);
    EXPECT_EQ(Scene(), "GameScene");
}

TEST_F(AdsManagerTest, ShowingAnAdvertOnItsOwnChangesNoScene) {
    AdsManager* manager = LoadBattle();
    // With an advert that is not ready, the manager must not even pass the show call on to it.
    sdk->last->ready = false;
    manager->ShowInterstitialAd();
    EXPECT_TRUE(sdk->calls.empty());
    sdk->last->ready = true;
    manager->ShowInterstitialAd();
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"show"});
    // No scene name was set beforehand, so the close has nothing to lead to.
    sdk->last->OnAdClosed.Invoke(sdk->last->Info());
    harness->StepFrames(1);
    EXPECT_EQ(Scene(), "Battle");
}

}  // namespace
