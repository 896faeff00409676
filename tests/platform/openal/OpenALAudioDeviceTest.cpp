/*
 * Runs the OpenAL device on generated and shipped sound files without needing audio hardware. The
 * fixture selects the null driver, writes one mono and one stereo clip and opens the device on
 * their folder. Tests start voices with Play and follow them by the id it returns, where 0 means
 * that nothing was played. The null driver keeps real time, so a short clip ends by itself while a
 * looping one goes on.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/openal/CreateAudioDevice.h"
#include "platform/openal/OpenALAudioDevice.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using platform::openal::OpenALAudioDevice;

// Writes a short sine as a 16-bit WAV.
void WriteTone(const fs::path& file, int channels, double seconds) {
    // Zeroed first; libsndfile then needs the rate, channel count and format to open a file for
    // writing.
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    // One frame holds a sample for each channel: 0.5 seconds at 22050 Hz is 11025 frames, or 22050
    // samples in stereo.
    const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
    std::vector<short> data(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Samples are interleaved, so frame 3, channel 1 of a stereo clip is at index 3 * 2 +
            // 1 = 7. The peak of 8000 is well inside the 16-bit range.
            data[static_cast<std::size_t>(i * channels + c)] =
                static_cast<short>(8000.0 * std::sin(i * 0.1));
        }
    }
    // Takes the number of frames, not of samples.
    sf_writef_short(out, data.data(), frames);
    sf_close(out);
}

// OpenAL Soft's null backend: a real device and context whose mix goes nowhere.
class OpenALAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before Open, because OpenAL Soft picks its driver when it starts up.
        setenv("ALSOFT_DRIVERS", "null", 1);
        fs::create_directories(assets_ / "sounds");
        fs::create_directories(assets_ / "music");
        WriteTone(assets_ / "sounds" / "blip.wav", 1, 0.02);
        WriteTone(assets_ / "music" / "drone.wav", 2, 0.5);
        std::string error;
        device_ = OpenALAudioDevice::Open(assets_, error);
        ASSERT_NE(device_, nullptr) << error;
    }
    void TearDown() override {
        // Closes the device before its files are deleted.
        device_.reset();
        fs::remove_all(assets_);
    }

    // One folder per test and process: CTest runs the cases in parallel.
    fs::path assets_ = fs::temp_directory_path() /
                       ("cryptsum-openal-test-" + std::to_string(getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<OpenALAudioDevice> device_;
};

TEST_F(OpenALAudioDeviceTest, PlaysStopsAndReclaimsVoices) {
    const engine::VoiceId shot = device_->Play({{"blip"}, 0.5f, 1.2f, false});
    // Looped, since the clip lasts only half a second and must outlive the waiting below.
    const engine::VoiceId music = device_->Play({{"drone"}, 1.0f, 1.0f, true});
    ASSERT_NE(shot, 0u);
    ASSERT_NE(music, 0u);
    EXPECT_NE(shot, music);
    EXPECT_TRUE(device_->IsPlaying(music));
    device_->SetGain(music, 0.25f);
    device_->SetPitch(music, 0.0f);  // no valid OpenAL pitch: played as slow as it goes
    // NaN is no usable gain, and it must not end the voice.
    device_->SetGain(music, std::nanf(""));
    EXPECT_TRUE(device_->IsPlaying(music));

    // Paused voices still count as playing and resume where they were.
    device_->PauseAll(true);
    EXPECT_TRUE(device_->IsPlaying(music));
    device_->PauseAll(false);

    // The 20 ms one-shot ends on its own (the null backend mixes in real time);
    // its source goes back to the pool at the next play.
    const bool ended = [&] {
        // Polls up to 100 times with 20 ms between, about 2 seconds, and leaves as soon as the
        // voice has ended. A single short sleep could fail on a busy machine.
        for (int i = 0; i < 100; ++i) {
            if (!device_->IsPlaying(shot)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(device_->IsPlaying(music));
    const engine::VoiceId again = device_->Play({{"blip"}, 1.0f, 1.0f, false});
    EXPECT_NE(again, 0u);
    // The looping clip and the new blip. The finished shot is no longer counted, or there would be
    // three.
    EXPECT_EQ(device_->liveVoices(), 2u);

    device_->Stop(music);
    EXPECT_FALSE(device_->IsPlaying(music));
    device_->Stop(music);  // unknown voices are ignored
    device_->SetGain(9999, 1.0f);
    EXPECT_FALSE(device_->IsPlaying(9999));
}

TEST_F(OpenALAudioDeviceTest, MissingOrUnsafeClipsPlayNothingAndWarnOnce) {
    engine::testing::LogCapture log;
    EXPECT_EQ(device_->Play({{"nothing-here"}, 1.0f, 1.0f, false}), 0u);
    EXPECT_EQ(device_->Play({{"nothing-here"}, 1.0f, 1.0f, false}), 0u);
    // Refused for its form: from the sounds folder this path would lead to blip.wav, which exists.
    EXPECT_EQ(device_->Play({{"../sounds/blip"}, 1.0f, 1.0f, false}), 0u);
    EXPECT_EQ(device_->Play({{}, 1.0f, 1.0f, false}), 0u);
    // The missing name was asked for twice but may appear in only one line.
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("nothing-here") != l.npos; }),
              1);

    // A file that is not sound.
    { std::ofstream(assets_ / "sounds" / "broken.ogg") << "not a sound"; }
    // The stream was closed with its block, so the text is on disk. Preload finds the file by its
    // bare name, fails to decode it and returns false.
    EXPECT_FALSE(device_->Preload("broken"));
    EXPECT_TRUE(log.Contains("cannot be decoded"));
}

TEST_F(OpenALAudioDeviceTest, EveryShippedClipDecodes) {
    std::string error;
    // Closes the fixture's device before another is opened on the shipped assets.
    device_.reset();
    device_ = OpenALAudioDevice::Open(CRYPTSUM_TEST_ASSETS_DIR, error);
    ASSERT_NE(device_, nullptr) << error;
    int clips = 0;
    for (const char* folder : {"sounds", "music"}) {
        for (const auto& entry :
             fs::directory_iterator(fs::path(CRYPTSUM_TEST_ASSETS_DIR) / folder)) {
            if (entry.path().extension() != ".ogg") continue;
            // Clips are named by their stem, without folder or extension, just as in Play.
            EXPECT_TRUE(device_->Preload(entry.path().stem().string())) << entry.path();
            ++clips;
        }
    }
    // Keeps the test from passing when the folders hold few or no clips and the loop checked next
    // to nothing.
    EXPECT_GT(clips, 13);
}

TEST_F(OpenALAudioDeviceTest, FactoryOpensTheRealDeviceWhenOneIsThere) {
    // Releases the fixture's device so that the factory opens its own. The null driver is still
    // selected, so this works on a machine without sound.
    device_.reset();
    engine::testing::LogCapture log;
    auto device = platform::openal::CreateAudioDevice(assets_);
    // The cast gives null if the factory returned some other kind of device.
    EXPECT_NE(dynamic_cast<OpenALAudioDevice*>(device.get()), nullptr);
    EXPECT_FALSE(log.Contains("warning"));
    EXPECT_NE(device->Play({{"blip"}, 1.0f, 1.0f, false}), 0u);
}

}  // namespace
