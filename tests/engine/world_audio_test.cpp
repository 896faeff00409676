#include <gtest/gtest.h>

#include "engine/AudioMixer.h"

namespace engine {
namespace {

TEST(AudioMixerTest, DefaultMixerExposesTheThreeVolumes) {
    auto mixer = AudioMixer::CreateDefault();
    for (const char* name : {"MasterVolume", "SoundsVolume", "MusicVolume"}) {
        float value = 99.0f;
        EXPECT_TRUE(mixer->GetFloat(name, value)) << name;
        EXPECT_FLOAT_EQ(value, 0.0f) << name;
    }
    float value = 5.0f;
    EXPECT_FALSE(mixer->GetFloat("VoiceVolume", value));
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
    EXPECT_NEAR(music->Gain(), 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(sounds->Gain(), 1.0f);

    mixer->SetFloat("MasterVolume", -80.0f);
    EXPECT_FLOAT_EQ(sounds->Gain(), 0.0f);
    EXPECT_FLOAT_EQ(music->Gain(), 0.0f);
}

}  // namespace
}  // namespace engine
