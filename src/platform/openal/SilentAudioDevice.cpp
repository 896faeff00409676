/*
 * Keeps the voices in a NullAudioDevice and moves it forward by the real time passed since the
 * last catch-up, when a call needs it, so no per-frame update is required.
 */
#include "platform/openal/SilentAudioDevice.h"

namespace platform::openal {

void SilentAudioDevice::CatchUp() const {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<float> passed = now - last_;
    last_ = now;
    voices_.Advance(passed.count());
}

engine::VoiceId SilentAudioDevice::Play(const engine::VoiceRequest& request) {
    CatchUp();
    return voices_.Play(request);
}

void SilentAudioDevice::Stop(engine::VoiceId voice) {
    voices_.Stop(voice);
}

void SilentAudioDevice::SetGain(engine::VoiceId voice, float gain) {
    voices_.SetGain(voice, gain);
}

void SilentAudioDevice::SetPitch(engine::VoiceId voice, float pitch) {
    // Time so far is counted before the pitch changes, so it passes under the old pitch.
    CatchUp();
    voices_.SetPitch(voice, pitch);
}

bool SilentAudioDevice::IsPlaying(engine::VoiceId voice) const {
    CatchUp();
    return voices_.IsPlaying(voice);
}

void SilentAudioDevice::PauseAll(bool paused) {
    CatchUp();
    voices_.PauseAll(paused);
}

}  // namespace platform::openal
