/*
 * Passes each call to NullAudioDevice and then appends it to one log shared by the four kinds, so
 * tests can read back the calls in order.
 */
#include "engine/RecordingAudioDevice.h"

namespace engine {

VoiceId RecordingAudioDevice::Play(const VoiceRequest& request) {
    // The base call supplies the voice id, so it must come before logging.
    VoiceId id = NullAudioDevice::Play(request);
    calls_.push_back({Kind::Play, id, request.clip.name, request.gain});
    return id;
}

void RecordingAudioDevice::Stop(VoiceId voice) {
    NullAudioDevice::Stop(voice);
    calls_.push_back({Kind::Stop, voice, {}, 0.0f});
}

void RecordingAudioDevice::SetGain(VoiceId voice, float gain) {
    NullAudioDevice::SetGain(voice, gain);
    calls_.push_back({Kind::Gain, voice, {}, gain});
}

void RecordingAudioDevice::SetPitch(VoiceId voice, float pitch) {
    NullAudioDevice::SetPitch(voice, pitch);
    calls_.push_back({Kind::Pitch, voice, {}, pitch});
}

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
    std::vector<std::string> names;
    for (const auto& call : calls_) {
        // Other kinds are logged with an empty clip name, so they are skipped.
        if (call.kind == Kind::Play) names.push_back(call.clip);
    }
    return names;
}

}  // namespace engine
