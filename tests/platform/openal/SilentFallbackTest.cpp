/*
 * Checks what happens when no sound output can be opened: the factory must hand back the silent
 * device, complain once, and still give out usable voices. The second test builds the silent
 * device directly and checks how long its voices count as playing, since there is no output to say
 * when a clip has ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/openal/CreateAudioDevice.h"
#include "platform/openal/OpenALAudioDevice.h"
#include "platform/openal/SilentAudioDevice.h"
#include "support/LogCapture.h"

namespace {

using platform::openal::CreateAudioDevice;

// No backend by that name exists, so no output device can open, as on a
// machine without a sound card.
class SilentFallbackTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "no-such-backend", 1); }
};

TEST_F(SilentFallbackTest, NoOutputGivesTheSilentDeviceWithOneWarning) {
    // The pattern puts the level first on each captured line, and the prefix test below depends on
    // that.
    engine::testing::LogCapture log{"%l %v"};
    auto device = CreateAudioDevice("/nonexistent");
    // A null device stops the test here, because Play is called through the pointer further down.
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<platform::openal::SilentAudioDevice*>(device.get()), nullptr);
    const auto lines = log.Lines();
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0;
    });
    EXPECT_EQ(warnings, 1) << (lines.empty() ? "" : lines.front());
    EXPECT_TRUE(log.Contains("the game runs silent"));

    // The game then plays through it as usual, without further complaints.
    const engine::VoiceId voice = device->Play({{"Damage_1", 0.02f}, 0.8f, 1.0f, false});
    EXPECT_NE(voice, 0u);
    // The line count was taken before Play, so even an informational message logged by playing
    // would fail this.
    EXPECT_EQ(log.Lines().size(), lines.size());
}

TEST_F(SilentFallbackTest, SilentVoicesEndAfterTheirClipsLength) {
    platform::openal::SilentAudioDevice device;
    const engine::VoiceId shot = device.Play({{"tap", 0.01f}, 1.0f, 1.0f, false});
    const engine::VoiceId music = device.Play({{"theme", 0.01f}, 1.0f, 1.0f, true});
    const engine::VoiceId unknown = device.Play({{"unknown length", 0.0f}, 1.0f, 1.0f, false});
    EXPECT_TRUE(device.IsPlaying(shot));
    // Five times the 10 ms clips, so the one-shot has surely ended, and the looping voice has
    // outlived its clip's length too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(device.IsPlaying(shot));
    EXPECT_TRUE(device.IsPlaying(music));    // loops until stopped
    EXPECT_TRUE(device.IsPlaying(unknown));  // no length: until stopped
    device.Stop(music);
    EXPECT_FALSE(device.IsPlaying(music));
    // An empty clip starts nothing and gets id 0, the value a real voice must differ from in the
    // test above.
    EXPECT_EQ(device.Play({{}, 1.0f, 1.0f, false}), 0u);
}

}  // namespace
