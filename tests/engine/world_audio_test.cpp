/*
 * Checks how mixer levels, source settings and clip lengths decide what is heard, using devices
 * that record requests instead of making sound. Mixer tests set exposed parameters and read group
 * gains directly. Source tests install a recording device as the current one, play clips through a
 * source, and read back the call log and the voices still live. The current audio device and
 * haptics service are global, so the tests set them to null when done.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/RecordingAudioDevice.h"
#include "engine/RecordingHaptics.h"
#include "support/SceneHarness.h"

namespace engine {
namespace {

TEST(AudioMixerTest, DefaultMixerExposesTheThreeVolumes) {
    auto mixer = AudioMixer::CreateDefault();
    for (const char* name : {"MasterVolume", "SoundsVolume", "MusicVolume"}) {
        // Starting from 99 proves that GetFloat wrote the zero.
        float value = 99.0f;
        EXPECT_TRUE(mixer->GetFloat(name, value)) << name;
        EXPECT_FLOAT_EQ(value, 0.0f) << name;
    }
    float value = 5.0f;
    EXPECT_FALSE(mixer->GetFloat("VoiceVolume", value));
    // An unknown name leaves the caller's variable as it was.
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_FALSE(mixer->SetFloat("VoiceVolume", -10.0f));
}

TEST(AudioMixerTest, ParametersDriveGroupGainsDownTheTree) {
    auto mixer = AudioMixer::CreateDefault();
    auto music = mixer->FindGroup("Music");
    auto sounds = mixer->FindGroup("Sounds");
    ASSERT_TRUE(music && sounds);
    EXPECT_FLOAT_EQ(music->Gain(), 1.0f);

    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -20.0f));
    float value = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_FLOAT_EQ(value, -20.0f);
    // Levels are in decibels: -20 dB is 10^(-20/20) = 0.1. Sounds is a sibling group, so it stays
    // at 1.
    EXPECT_NEAR(music->Gain(), 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(sounds->Gain(), 1.0f);

    mixer->SetFloat("MasterVolume", -80.0f);
    // By the formula -80 dB would be 0.0001, but the bottom of the range is expected to be exact
    // silence. Lowering the master reaches both child groups.
    EXPECT_FLOAT_EQ(sounds->Gain(), 0.0f);
    EXPECT_FLOAT_EQ(music->Gain(), 0.0f);
}

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The device is installed before the scene loads, so the source already finds it when it
        // is created.
        AudioDevice::SetCurrent(device_);
        harness_.Load("Menu", [this](Scene&) {
            source_ = GameObject::Create("Sounds")->AddComponent<AudioSource>();
            source_->setOutputAudioMixerGroup(mixer_->FindGroup("Sounds"));
        });
    }
    void TearDown() override { AudioDevice::SetCurrent(nullptr); }

    std::shared_ptr<RecordingAudioDevice> device_ = std::make_shared<RecordingAudioDevice>();
    std::shared_ptr<AudioMixer> mixer_ = AudioMixer::CreateDefault();
    // Members are destroyed in reverse order, so the harness and its scene go before the mixer and
    // device declared above.
    testing::SceneHarness harness_;
    AudioSource* source_ = nullptr;
};

TEST_F(AudioSourceTest, VoicesFollowVolumeMixerPitchAndMute) {
    source_->setVolume(0.5f);
    source_->PlayOneShot({"Damage", 0.4f}, 0.8f);
    source_->PlayOneShot({"RightAnswer", 0.4f}, 1.0f);
    ASSERT_EQ(device_->PlayedClips(), (std::vector<std::string>{"Damage", "RightAnswer"}));
    VoiceId damage = device_->calls()[0].voice;
    // Source volume times one-shot volume, 0.5 * 0.8 = 0.4, with the mixer still at unity.
    EXPECT_FLOAT_EQ(device_->Voice(damage)->gain, 0.4f);
    EXPECT_FALSE(source_->isPlaying());  // one-shots are not the main voice

    // The pitch belongs to the source: one-shots still playing change with it.
    source_->setPitch(1.2f);
    EXPECT_FLOAT_EQ(device_->Voice(damage)->pitch, 1.2f);

    mixer_->SetFloat("MasterVolume", -20.0f);
    // A mixer change reaches playing voices on the next frame step: 0.4 * 0.1 = 0.04. Pitch and
    // mute set on the source show up without a step.
    harness_.StepFrames();
    EXPECT_NEAR(device_->Voice(damage)->gain, 0.04f, 1e-5f);
    source_->setMute(true);
    EXPECT_FLOAT_EQ(device_->Voice(damage)->gain, 0.0f);

    // The clips last 0.4 s, and less at pitch 1.2, so half a second finishes both; an ended voice
    // is then looked up as null.
    device_->Advance(0.5f);  // both clips end
    EXPECT_EQ(device_->Voice(damage), nullptr);
}

TEST_F(AudioSourceTest, AHeadlessRunWithoutAClockDoesNotPileUpVoices) {
    source_->setClip({"Music", 0.0f});
    source_->setLoop(true);
    source_->Play();
    // Clips of length zero give the device no moment to end them, so three times the cap would
    // pile up unless old voices were dropped.
    for (size_t i = 0; i < 3 * NullAudioDevice::kMaxVoices; ++i) {
        source_->PlayOneShot({"KeyboardFeedback", 0.0f});  // length unknown
    }
    EXPECT_TRUE(source_->isPlaying());  // the looping music survives
    int live = 0;
    // The log also holds plays whose voices have since been dropped, so just those still playing
    // are counted. The total includes the music, which started first and yet must not be the one
    // evicted.
    for (const auto& call : device_->calls()) {
        if (call.kind == RecordingAudioDevice::Kind::Play && device_->IsPlaying(call.voice)) ++live;
    }
    EXPECT_EQ(static_cast<size_t>(live), NullAudioDevice::kMaxVoices);
}

TEST_F(AudioSourceTest, PlayRestartsTheMainVoiceAndDisablingStopsEverything) {
    source_->setClip({"Menu", 60.0f});
    source_->setLoop(true);
    source_->Play();
    VoiceId first = device_->calls().back().voice;
    EXPECT_TRUE(source_->isPlaying());
    source_->Play();
    // The second Play replaces the main voice instead of layering another on top.
    EXPECT_FALSE(device_->IsPlaying(first));
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_TRUE(device_->Voice(device_->calls().back().voice)->loop);

    source_->PlayOneShot({"Damage", 1.0f});
    VoiceId shot = device_->calls().back().voice;
    // Disabling ends the main voice and the one-shot together.
    source_->setEnabled(false);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FALSE(device_->IsPlaying(shot));
    source_->PlayOneShot({"Damage", 1.0f});  // a disabled source plays nothing
    // Two plays of Menu and one of Damage; the refused one-shot leaves no entry.
    EXPECT_EQ(device_->PlayedClips().size(), 3u);

    // With playOnAwake the clip starts again when the source is enabled.
    source_->setEnabled(true);
    EXPECT_TRUE(source_->isPlaying());
}

TEST(HapticsTest, RecordingServiceKeepsTheRequestsInOrder) {
    // The test keeps its own reference, so the log can still be read after the service is
    // uninstalled.
    auto haptics = std::make_shared<RecordingHaptics>();
    Haptics::SetCurrent(haptics);
    Haptics::Current().Impact(HapticImpact::Light);
    Haptics::Current().Vibrate();
    Haptics::Current().Impact(HapticImpact::Heavy);
    EXPECT_EQ(haptics->calls(), (std::vector<RecordingHaptics::Kind>{
                                    RecordingHaptics::Kind::Light, RecordingHaptics::Kind::Vibrate,
                                    RecordingHaptics::Kind::Heavy}));
    Haptics::SetCurrent(nullptr);
    Haptics::Current().Vibrate();  // the silent default
    EXPECT_EQ(haptics->calls().size(), 3u);
}

}  // namespace
}  // namespace engine
