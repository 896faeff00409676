#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/AudioClip.h"

namespace engine {

// One playing sound on the audio device. 0 is never a valid voice.
using VoiceId = uint32_t;

// What to start: the clip, its final gain (source volume times mixer gain, 0 when
// muted), pitch (1 = natural) and whether it loops.
struct VoiceRequest {
    AudioClip clip;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// The sound output the audio sources play through. The desktop build installs
// one backed by the sound card; headless runs and tests use NullAudioDevice or
// RecordingAudioDevice. All calls come from the main loop. A voice that finished
// or was stopped reads as not playing; calls on unknown voices do nothing.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Starts a voice; returns 0 when the clip cannot be played.
    virtual VoiceId Play(const VoiceRequest& request) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Pauses or resumes every voice (application pause).
    virtual void PauseAll(bool paused) = 0;

    // The device the audio sources use. There is always one: a NullAudioDevice
    // until the platform installs its own. Passing nullptr restores the null one.
    static AudioDevice& Current();
    static void SetCurrent(std::shared_ptr<AudioDevice> device);
};

// Plays nothing but keeps each voice's state, so a source's isPlaying behaves:
// a voice plays until stopped or, when its clip has a known length and it does
// not loop, until Advance has moved time past its end (scaled by pitch). At most
// kMaxVoices live at once; beyond that the oldest non-looping voice ends.
class NullAudioDevice : public AudioDevice {
  public:
    static constexpr size_t kMaxVoices = 256;

    VoiceId Play(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    bool IsPlaying(VoiceId voice) const override;
    void PauseAll(bool paused) override { paused_ = paused; }

    // Moves the device's clock on by real seconds; finished voices end.
    void Advance(float seconds);

    bool paused() const { return paused_; }
    // The state of a live voice, or nullptr once it ended.
    const VoiceRequest* Voice(VoiceId voice) const;

  private:
    struct Live {
        VoiceRequest request;
        float elapsed = 0.0f;
    };
    std::map<VoiceId, Live> voices_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace engine
