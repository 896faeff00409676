#pragma once

#include <string>
#include <vector>

#include "engine/AudioDevice.h"

namespace engine {

// A NullAudioDevice that also keeps a log of every call, for tests that check
// what was played, at which gain and pitch, and what was stopped.
class RecordingAudioDevice final : public NullAudioDevice {
  public:
    enum class Kind { Play, Stop, Gain, Pitch };
    struct Call {
        Kind kind;
        VoiceId voice;
        std::string clip;  // for Play
        float value;       // gain for Play/Gain, pitch for Pitch
    };

    VoiceId Play(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;

    const std::vector<Call>& calls() const { return calls_; }
    // Names of the clips started, in order.
    std::vector<std::string> PlayedClips() const;
    void Clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};

}  // namespace engine
