#pragma once

#include <chrono>

#include "engine/AudioDevice.h"

namespace platform::openal {

// The device of a machine without sound output: plays nothing, but lets each
// voice run for its clip's length on the steady clock, so one-shots end and
// sources do not pile up voices over a long run.
class SilentAudioDevice final : public engine::AudioDevice {
  public:
    engine::VoiceId Play(const engine::VoiceRequest& request) override;
    void Stop(engine::VoiceId voice) override;
    void SetGain(engine::VoiceId voice, float gain) override;
    void SetPitch(engine::VoiceId voice, float pitch) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    void PauseAll(bool paused) override;

  private:
    void CatchUp() const;

    mutable engine::NullAudioDevice voices_;
    mutable std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace platform::openal
