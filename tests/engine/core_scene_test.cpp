// Scene loading: deferred to the end of the frame, objects that survive loads,
// type look-ups across the loaded scenes, and the "second copy" primitive that
// long-lived controllers are built on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::SceneManager;
using engine::testing::SceneHarness;

std::vector<std::string> journal;

// Keeps one instance alive for the whole run, like a long-lived controller: a
// newly awoken copy that finds another live one of exactly its class removes
// itself; the survivor is moved out of scene loads.
class Keeper : public engine::Behaviour {
  public:
    int state = 0;
    static inline int destroyed = 0;

  protected:
    void Awake() override {
        if (engine::FindObjectsOfExactType<Keeper>().size() >= 2) {
            gameObject()->SetActive(false);
            engine::Destroy(gameObject());
            return;
        }
        engine::DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override { ++destroyed; }
};

// A subclass is a different class for the exact look-up.
class SpecialKeeper : public Keeper {};

class Recorder : public engine::Behaviour {
  public:
    std::string label;

  protected:
    void Update() override {
        journal.push_back(label + ":Update");
        if (label == "menu") SceneManager::LoadScene("Game");
    }
    void LateUpdate() override { journal.push_back(label + ":LateUpdate"); }
    void OnDestroy() override { journal.push_back(label + ":OnDestroy"); }
};

void AddRecorder(const std::string& object, const std::string& label) {
    GameObject::Create(object)->AddComponent<Recorder>()->label = label;
}

class CoreSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        Keeper::destroyed = 0;
        h.Register("Menu", [](engine::Scene&) {
            GameObject::Create("Controllers")->AddComponent<Keeper>();
            AddRecorder("MenuThing", "menu");
        });
        h.Register("Game", [](engine::Scene&) { AddRecorder("GameThing", "game"); });
        SceneManager::sceneLoaded().Add(
            [](engine::Scene& s) { journal.push_back("loaded:" + s.name()); });
    }
    SceneHarness h;
};

TEST_F(CoreSceneTest, LoadRequestedDuringAFrameHappensAfterItsLastPhase) {
    h.Load("Menu");
    journal.clear();
    h.StepFrames(1);  // the menu's Update asks for "Game"
    EXPECT_EQ(journal, (std::vector<std::string>{"menu:Update", "menu:LateUpdate", "menu:OnDestroy",
                                                 "loaded:Game"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    journal.clear();
    h.StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"game:Update", "game:LateUpdate"}));
}

TEST_F(CoreSceneTest, UnknownSceneLogsAndChangesNothing) {
    h.Load("Game");
    engine::testing::LogCapture log;
    SceneManager::LoadScene("Nowhere");
    h.StepFrames(1);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(h.engine().activeScene().rootCount(), 1u);
}

TEST_F(CoreSceneTest, SecondCopyRemovesItselfAndTheFirstKeepsItsState) {
    h.Load("Menu");
    Ref<Keeper> first = engine::FindObjectOfType<Keeper>();
    ASSERT_TRUE(first);
    first->state = 3;
    EXPECT_EQ(first->gameObject()->scene(), &h.engine().persistentScene());

    h.StepFrames(1);  // to "Game": the keeper survives
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Game");
    ASSERT_TRUE(first);
    EXPECT_EQ(engine::FindObjectOfType<Keeper>(), first.get());

    h.Load("Menu");  // the new copy sees two and removes itself during its wake-up
    EXPECT_EQ(engine::FindObjectsOfExactType<Keeper>().size(), 1u);
    h.StepFrames(1);
    EXPECT_EQ(Keeper::destroyed, 1);
    auto all = engine::FindObjectsOfType<Keeper>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first.get());
    EXPECT_EQ(first->state, 3);

    // A subclass instance is not a second copy of Keeper, but is a Keeper for
    // the inheritance-aware look-up.
    GameObject::Create("Special")->AddComponent<SpecialKeeper>();
    EXPECT_EQ(engine::FindObjectsOfExactType<Keeper>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfExactType<SpecialKeeper>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<Keeper>().size(), 2u);
}

TEST_F(CoreSceneTest, LookUpsSkipInactiveObjects) {
    h.Load("Game");
    auto* recorder = engine::FindObjectOfType<Recorder>();
    ASSERT_NE(recorder, nullptr);
    recorder->gameObject()->SetActive(false);
    EXPECT_EQ(engine::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(recorder->gameObject()->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(recorder->gameObject()->GetComponentInChildren<Recorder>(false), nullptr);
}

}  // namespace
