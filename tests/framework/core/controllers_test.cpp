/*
 * Checks a controller that outlives scene changes, a button that opens scenes or quits, and the
 * choice and muting of sound clips. Scenes are registered as builder functions, so loading the
 * same name again builds its objects again, which is how a second copy of a controller comes
 * about. The audio tests reuse the scene fixture and add in-memory stores, because the mute
 * setting is read through PlayerController's static access. Those stores must be attached before
 * an audio controller wakes and released before the fixture ends.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "framework/core/AudioController.h"
#include "framework/core/BaseMonoController.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneButton.h"
#include "framework/core/SceneController.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"

namespace Korvane::Selvo {
namespace {

// A long-lived controller with some state of its own.
class CounterController : public BaseMonoController {
  public:
    // Tells the first instance from a later copy, which would start at 0.
    int count = 0;
    bool awoke = false;

  protected:
    // The base version runs first, since IsDuplicate is asked right after it. A duplicate leaves
    // before it sets up any state of its own.
    void Awake() override {
        BaseMonoController::Awake();
        if (IsDuplicate()) return;
        awoke = true;
    }
};

class SelvoControllers : public testing::Test {
  protected:
    void SetUp() override {
        harness.Register("RoomMenu", [](engine::Scene&) {
            engine::GameObject::Create("Controllers")->AddComponent<CounterController>();
            engine::GameObject::Create("Menu");
        });
        harness.Register("GameScene", [](engine::Scene&) {});
    }
    // Loads a scene and runs one frame, so that the new objects have woken before the test looks
    // at them.
    void Load(const std::string& name) {
        harness.Load(name);
        harness.StepFrames(1);
    }
    engine::testing::SceneHarness harness;
    // A reference into harness, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    engine::Engine& engine = harness.engine();
};

TEST_F(SelvoControllers, ASecondCopyDestroysItselfAndTheFirstKeepsItsState) {
    Load("RoomMenu");
    auto first = engine::FindObjectsOfExactType<CounterController>();
    ASSERT_EQ(first.size(), 1u);
    first[0]->count = 7;

    // GameScene builds nothing, so the controller has to survive a scene that does not contain it
    // before RoomMenu builds the second copy.
    Load("GameScene");
    Load("RoomMenu");
    harness.StepFrames(1);  // the copy's object goes at the end of its frame
    auto live = engine::FindObjectsOfExactType<CounterController>();
    ASSERT_EQ(live.size(), 1u);
    // Comparing addresses shows that the first instance itself survived, not a copy that took over
    // its count.
    EXPECT_EQ(live[0], first[0]);
    EXPECT_EQ(live[0]->count, 7);
    EXPECT_EQ(live[0]->gameObject()->scene(), &engine.persistentScene());
    // The copy's object is gone from the new scene; the scene's other objects stay.
    for (engine::GameObject* root : engine.activeScene().GetRootGameObjects())
        EXPECT_NE(root->name(), "Controllers");
    // The one root left is "Menu": the first controller lives in the persistent scene and the copy
    // is gone.
    EXPECT_EQ(engine.activeScene().rootCount(), 1u);
}

TEST_F(SelvoControllers, SceneButtonOpensScenesAndQuitsOnExit) {
    Load("RoomMenu");
    auto* button = engine::GameObject::Create("Play")->AddComponent<SceneButton>();
    engine::testing::LogCapture log;
    button->Bind("GameScene");
    button->Press();
    // The scene change is looked for only after a further frame has run.
    harness.StepFrames(1);
    EXPECT_EQ(SceneController::GetActiveSceneName(), "GameScene");
    EXPECT_EQ(log.Count("changing scene to: GameScene"), 1u);
    EXPECT_FALSE(engine.quitRequested());

    auto* exit = engine::GameObject::Create("Exit")->AddComponent<SceneButton>();
    // Click takes the name directly, without Bind. "Exit" is a special name that requests quitting
    // and is not logged as a scene change.
    exit->Click("Exit");
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(log.Count("changing scene to: Exit"), 0u);
}

class SelvoAudio : public SelvoControllers {
  protected:
    void SetUp() override {
        SelvoControllers::SetUp();
        PlayerController::UseStores(prefs, secrets);
    }
    // PlayerController works on the fixture's own stores, so it has to be switched away before
    // these members are destroyed.
    void TearDown() override { PlayerController::UseMemoryStores(); }

    // An audio controller as a scene sets it up: fields first, then wake-up.
    AudioController* Make() {
        engine::GameObject* object = engine::GameObject::Create("Audio");
        // While the object is inactive the controller does not wake, which leaves time to fill its
        // lists and add the audio source. SetActive(true) then wakes it with everything in place.
        object->SetActive(false);
        object->AddComponent<engine::AudioSource>();
        auto* audio = object->AddComponent<AudioController>();
        // Clips and tags are paired by position: a1, a2 and a3 carry "hit" and b carries "miss".
        // The two lists must keep the same length and order.
        audio->audioClips = {{"a1"}, {"a2"}, {"a3"}, {"b"}};
        audio->audioClipTags = {"hit", "hit", "hit", "miss"};
        object->SetActive(true);
        return audio;
    }
    engine::MemoryPreferenceStore prefs;
    engine::MemoryCredentialStore secrets;
};

TEST_F(SelvoAudio, ChoosesUniformlyAmongTheClipsOfATag) {
    AudioController* audio = Make();
    std::map<std::string, int> seen;
    for (int i = 0; i < 3000; ++i) {
        auto clip = audio->ChooseAudioByTag("hit");
        ASSERT_TRUE(clip);
        ++seen[clip->name];
    }
    EXPECT_EQ(seen.size(), 3u);  // never "b"
    for (const char* name : {"a1", "a2", "a3"}) {
        // An even choice gives each clip about 1000 of the 3000 draws, with a standard deviation
        // near 26. The margin of 150 is more than five of these, so a fair choice practically
        // never fails.
        EXPECT_GT(seen[name], 850) << name;
        EXPECT_LT(seen[name], 1150) << name;
    }
    // Tags are compared with their case, so "Hit" finds nothing, just like an unknown tag.
    EXPECT_FALSE(audio->ChooseAudioByTag("Hit"));
    EXPECT_FALSE(audio->ChooseAudioByTag("none"));

    audio->PlayAudioByTag("miss");
    EXPECT_EQ(audio->audioSource->clip().name, "b");
    EXPECT_TRUE(audio->audioSource->isPlaying());
}

TEST_F(SelvoAudio, MutedAtWakeUpPlaysNothing) {
    // Stored before Make, because the controller takes its muted state when it wakes.
    PlayerController::Set("isMuted", "Y");
    AudioController* audio = Make();
    EXPECT_TRUE(audio->isMuted);
    audio->PlayAudio({"b"});
    audio->PlayAudioByTag("hit");
    EXPECT_FALSE(audio->audioSource->isPlaying());
    // While muted, the source is not even given a clip, so nothing is waiting to sound later.
    EXPECT_FALSE(audio->audioSource->clip().valid());

    PlayerController::Set("isMuted", "N");
    // Called after the stored setting has changed, so that the controller already awake follows
    // it.
    audio->SetMute();
    audio->PlayAudio({"b"});
    EXPECT_TRUE(audio->audioSource->isPlaying());
}

}  // namespace
}  // namespace Korvane::Selvo
