#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioDevice.h"

namespace platform::openal {

// The sound card through OpenAL: each voice is one OpenAL source playing a
// buffer decoded once per clip name (by libsndfile, OGG or WAV) from the
// assets' sounds/ or music/ folder. The gain and pitch of a voice are the ones
// the audio source computed (mixer groups included). Main thread only; owns
// the OpenAL device and context and closes them when destroyed.
class OpenALAudioDevice final : public engine::AudioDevice {
  public:
    // Opens the default output device; nullptr with the reason in error when
    // there is none.
    static std::unique_ptr<OpenALAudioDevice> Open(std::filesystem::path assetsDirectory,
                                                   std::string& error);
    ~OpenALAudioDevice() override;
    OpenALAudioDevice(const OpenALAudioDevice&) = delete;
    OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

    engine::VoiceId Play(const engine::VoiceRequest& request) override;
    void Stop(engine::VoiceId voice) override;
    void SetGain(engine::VoiceId voice, float gain) override;
    void SetPitch(engine::VoiceId voice, float pitch) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    void PauseAll(bool paused) override;

    // The name of the opened output device.
    const std::string& deviceName() const { return deviceName_; }
    // Voices not yet reclaimed (playing, paused, or finished since the last Play).
    std::size_t liveVoices() const { return voices_.size(); }
    // Decodes a clip into its buffer now (Play does it on first use); false
    // when no readable file has that name.
    bool Preload(const std::string& clipName);

  private:
    struct Buffer {
        std::uint32_t id = 0;  // 0 when the clip could not be loaded
    };
    OpenALAudioDevice(std::filesystem::path assetsDirectory, void* device, void* context);
    const Buffer& BufferFor(const std::string& clipName);
    std::filesystem::path FindFile(const std::string& clipName) const;
    void ReclaimFinished();

    std::filesystem::path assets_;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::string deviceName_;
    std::map<std::string, Buffer, std::less<>> buffers_;
    std::map<engine::VoiceId, std::uint32_t> voices_;  // voice -> OpenAL source
    std::vector<std::uint32_t> freeSources_;
    engine::VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace platform::openal
