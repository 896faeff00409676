#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/RecordingAudioDevice.h"
#include "engine/Time.h"
#include "services/audio/AudioManager.h"
#include "support/SceneHarness.h"

namespace {

using ClipName = AudioClipSettings::ClipName;
using engine::AudioClip;

std::vector<AudioClip> Clips(std::initializer_list<const char*> names) {
    std::vector<AudioClip> clips;
    for (const char* name : names) clips.push_back({name, 0.5f});
    return clips;
}

// One scene with an audio manager configured as the game does: two sources,
// three sounds (one with a single clip, two with variants) and three tracks.
class AudioManagerTest : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.25;  // exact in binary: fades land on frame edges

    void SetUp() override {
        engine::AudioDevice::SetCurrent(device_);
        harness_.Load("Menu", [this](engine::Scene&) { manager_ = MakeManager("Audio"); });
        manager_->SeedRandom(7);
    }
    void TearDown() override { engine::AudioDevice::SetCurrent(nullptr); }

    AudioManager* MakeManager(const std::string& objectName) {
        auto* object = engine::GameObject::Create(objectName);
        auto* sounds = object->AddComponent<engine::AudioSource>();
        sounds->setPlayOnAwake(false);
        auto* music = object->AddComponent<engine::AudioSource>();
        music->setPlayOnAwake(false);
        music->setLoop(true);
        auto* manager = object->AddComponent<AudioManager>();
        manager->soundsAudioSource = sounds;
        manager->musicAudioSource = music;
        manager->minSoundPitch = 0.8f;
        manager->maxSoundPitch = 1.2f;
        manager->audioClips = {
            {ClipName::WrongAnswer, 0.6f, Clips({"wrong"})},
            {ClipName::Damage, 0.9f, Clips({"hit_1", "hit_2", "hit_3"})},
            {ClipName::MonsterDeath, 1.0f, Clips({"death_1", "death_2"})},
        };
        manager->musicAudioClips = {{"menu", 30.0f}, {"battle", 30.0f}, {"wave", 30.0f}};
        return manager;
    }

    engine::AudioSource& music() { return *manager_->musicAudioSource; }
    engine::AudioSource& sounds() { return *manager_->soundsAudioSource; }
    const engine::RecordingAudioDevice::Call& LastPlay() const {
        for (auto it = device_->calls().rbegin(); it != device_->calls().rend(); ++it) {
            if (it->kind == engine::RecordingAudioDevice::Kind::Play) return *it;
        }
        static const engine::RecordingAudioDevice::Call none{};
        return none;
    }

    std::shared_ptr<engine::RecordingAudioDevice> device_ =
        std::make_shared<engine::RecordingAudioDevice>();
    engine::testing::SceneHarness harness_{kStep};
    AudioManager* manager_ = nullptr;
};

TEST_F(AudioManagerTest, PickerNeverRepeatsTheLockedPicks) {
    struct Case {
        int variants;
        int locked;
    };
    for (Case c : {Case{2, 1}, Case{3, 2}, Case{5, 2}, Case{5, 4}}) {
        std::vector<AudioClip> list;
        for (int i = 0; i < c.variants; ++i) list.push_back({"v" + std::to_string(i)});
        std::vector<AudioClip> last;
        std::vector<std::string> picks;
        for (int i = 0; i < 300; ++i) {
            AudioClip pick = manager_->GetRandomSound(list, last, c.locked);
            ASSERT_TRUE(pick.valid());
            for (int back = 1; back <= c.locked && back <= static_cast<int>(picks.size()); ++back) {
                ASSERT_NE(pick.name, picks[picks.size() - static_cast<std::size_t>(back)])
                    << c.variants << " variants, " << c.locked << " locked, draw " << i;
            }
            picks.push_back(pick.name);
            ASSERT_EQ(last.size(), std::min<std::size_t>(picks.size(), c.locked));
            EXPECT_EQ(last.back().name, pick.name);
        }
    }
}

TEST_F(AudioManagerTest, PickerIsUniformOverTheClipsNotLocked) {
    // Locked picks "a" and "b" stay put (lockedAmount 3 keeps them) while the
    // third slot is cleared each draw: every draw is among "c", "d", "e".
    const std::vector<AudioClip> list = Clips({"a", "b", "c", "d", "e"});
    std::map<std::string, int> counts;
    constexpr int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i) {
        std::vector<AudioClip> last = Clips({"a", "b"});
        ++counts[manager_->GetRandomSound(list, last, 3).name];
    }
    EXPECT_EQ(counts.count("a") + counts.count("b"), 0u);
    for (const char* name : {"c", "d", "e"}) {
        // Expected 2000 each; 5 standard deviations is about 180.
        EXPECT_NEAR(counts[name], kDraws / 3, 180) << name;
    }

    // With nothing locked every clip is drawn, again uniformly, and the list of
    // recent picks stays empty.
    counts.clear();
    std::vector<AudioClip> none;
    for (int i = 0; i < kDraws; ++i) ++counts[manager_->GetRandomSound(list, none, 0).name];
    EXPECT_TRUE(none.empty());
    for (const auto& clip : list) EXPECT_NEAR(counts[clip.name], kDraws / 5, 160) << clip.name;
}

TEST_F(AudioManagerTest, AllVariantsLockedPlaysNothing) {
    std::vector<AudioClip> last = Clips({"x", "y"});
    EXPECT_FALSE(manager_->GetRandomSound(Clips({"x", "y"}), last, 2).valid());
    EXPECT_EQ(last.size(), 2u);  // an empty pick pushes nothing out

    // Two variants and two locked picks: the third play in a row is silent,
    // and a play of another sound with variants frees one up again.
    device_->Clear();
    for (int i = 0; i < 3; ++i) manager_->Play(ClipName::MonsterDeath, false);
    ASSERT_EQ(device_->PlayedClips().size(), 2u);
    EXPECT_NE(device_->PlayedClips()[0], device_->PlayedClips()[1]);
    manager_->Play(ClipName::Damage, false);
    manager_->Play(ClipName::MonsterDeath, false);
    EXPECT_EQ(device_->PlayedClips().size(), 4u);
}

TEST_F(AudioManagerTest, PlaySetsVolumeAndPitchOnTheSoundsSource) {
    manager_->Play(ClipName::WrongAnswer, false);
    EXPECT_EQ(LastPlay().clip, "wrong");
    EXPECT_FLOAT_EQ(LastPlay().value, 0.6f);  // the entry's one-shot volume
    EXPECT_FLOAT_EQ(sounds().pitch(), 1.0f);

    for (int i = 0; i < 50; ++i) {
        manager_->Play(ClipName::Damage, true);
        EXPECT_GE(sounds().pitch(), 0.8f);
        EXPECT_LE(sounds().pitch(), 1.2f);
    }
    EXPECT_NE(sounds().pitch(), 1.0f);
    // Back to 1 for a plain play, one-shots still sounding included.
    const engine::VoiceId ringing = LastPlay().voice;
    manager_->Play(ClipName::WrongAnswer, false);
    EXPECT_FLOAT_EQ(sounds().pitch(), 1.0f);
    EXPECT_FLOAT_EQ(device_->Voice(ringing)->pitch, 1.0f);
}

TEST_F(AudioManagerTest, NamesWithoutAnEntryOrPastTheCountPlayNothing) {
    device_->Clear();
    manager_->Play(ClipName::DoorOpening, false);
    // Entries added after the manager woke are not looked at.
    manager_->audioClips.push_back({ClipName::KeyboardFeedback, 1.0f, Clips({"key"})});
    manager_->Play(ClipName::KeyboardFeedback, false);
    EXPECT_TRUE(device_->PlayedClips().empty());
    EXPECT_EQ(manager_->audioClipsCount, 3);
}

TEST_F(AudioManagerTest, FirstFramePlaysTheMenuTrackWhichSurvivesLoadsUninterrupted) {
    harness_.StepFrames();
    ASSERT_TRUE(music().isPlaying());
    EXPECT_EQ(music().clip().name, "menu");
    EXPECT_EQ(AudioManager::Instance.get(), manager_);

    // A second scene with its own audio manager: the first stays and keeps
    // playing; the copy is gone by the end of the frame.
    AudioManager* copy = nullptr;
    harness_.Load("RoomMenu", [&](engine::Scene&) { copy = MakeManager("Audio copy"); });
    engine::Ref<AudioManager> copyRef(copy);
    device_->Clear();
    harness_.StepFrames(2);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(AudioManager::Instance.get(), manager_);
    EXPECT_TRUE(device_->PlayedClips().empty());

    manager_->PlayMusic(0, true);
    EXPECT_TRUE(device_->PlayedClips().empty());
    manager_->PlayMusic(1, true);
    manager_->PlayMusic(1, false);
    EXPECT_EQ(device_->PlayedClips(), (std::vector<std::string>{"battle", "battle"}));
    EXPECT_EQ(manager_->currentMusicIndex, 1);
}

TEST_F(AudioManagerTest, CrossFadeStepsOutThenInOnScaledTime) {
    harness_.StepFrames();
    manager_->PlayMusic(1, false);
    manager_->PlayNextMusic();  // runs its first step at once
    EXPECT_FLOAT_EQ(music().volume(), 0.75f);
    harness_.StepFrames();
    EXPECT_FLOAT_EQ(music().volume(), 0.5f);
    EXPECT_EQ(music().clip().name, "battle");

    // Frozen game: the fade waits.
    engine::Time::setTimeScale(0.0f);
    harness_.StepFrames(4);
    EXPECT_FLOAT_EQ(music().volume(), 0.5f);
    engine::Time::setTimeScale(1.0f);

    harness_.StepFrames(2);  // 0.25 then 0
    EXPECT_FLOAT_EQ(music().volume(), 0.0f);
    harness_.StepFrames();  // the switch, and the first step in
    EXPECT_EQ(music().clip().name, "wave");
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FLOAT_EQ(music().volume(), 0.25f);
    harness_.StepFrames(3);
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
    harness_.StepFrames();
    EXPECT_FALSE(manager_->IsFadingMusic());
    EXPECT_EQ(manager_->currentMusicIndex, 2);
    EXPECT_FLOAT_EQ(music().pitch(), 1.0f);
}

TEST_F(AudioManagerTest, PastTheLastTrackEachWaveRaisesThePitchUntilTheNextRoom) {
    harness_.StepFrames();
    manager_->PlayMusic(1, false);
    for (int wave = 0; wave < 4; ++wave) {
        manager_->PlayNextMusic();
        ASSERT_TRUE(harness_.StepUntil([&] { return !manager_->IsFadingMusic(); }, 20));
    }
    EXPECT_EQ(manager_->currentMusicIndex, 2);
    EXPECT_EQ(music().clip().name, "wave");
    EXPECT_NEAR(music().pitch(), 1.3f, 1e-5f);
    EXPECT_TRUE(music().isPlaying());

    manager_->PlayMusic(1, false);
    EXPECT_FLOAT_EQ(music().pitch(), 1.0f);
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

TEST_F(AudioManagerTest, PlayAndPauseEndAFadeUnderWay) {
    harness_.StepFrames();
    manager_->PlayMusic(1, false);
    manager_->PlayNextMusic();
    harness_.StepFrames();
    // Back to the menu mid-fade: the menu track stays, at full volume.
    manager_->PlayMusic(0, true);
    harness_.StepFrames(10);
    EXPECT_EQ(music().clip().name, "menu");
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);

    manager_->PlayNextMusic();
    harness_.StepFrames();
    manager_->PauseMusic(true);
    harness_.StepFrames(10);
    EXPECT_FALSE(music().isPlaying());

    device_->Clear();
    manager_->PauseMusic(false);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(device_->PlayedClips(), (std::vector<std::string>{"menu"}));
}

TEST_F(AudioManagerTest, RandomLoopChangesTrackAfterEachLengthOfRealTime) {
    harness_.StepFrames();  // the menu track starts
    device_->Clear();
    manager_->musicAudioClips = {{"a", 1.0f}, {"b", 1.0f}, {"c", 1.0f}};
    manager_->StartCoroutine(manager_->LoopRandomMusics());
    engine::Time::setTimeScale(0.0f);  // real time: unaffected
    harness_.StepSeconds(5.0);
    engine::Time::setTimeScale(1.0f);
    const std::vector<std::string> tracks = device_->PlayedClips();
    ASSERT_GE(tracks.size(), 5u);
    ASSERT_LE(tracks.size(), 6u);
    for (std::size_t i = 1; i < tracks.size(); ++i) EXPECT_NE(tracks[i], tracks[i - 1]);
}

}  // namespace
