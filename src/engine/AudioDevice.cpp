/*
 * Sends the current-device calls through a DeviceSlot and implements the silent device, whose
 * voices are entries in a map keyed by id. Play adds an entry; Stop, the voice limit and Advance
 * remove entries. IsPlaying only asks whether the id is still present, so ending a voice and
 * forgetting it are one step.
 */
#include "engine/AudioDevice.h"

#include "engine/DeviceSlot.h"

#include <algorithm>

namespace engine {


AudioDevice& AudioDevice::Current() {
    return DeviceSlot<AudioDevice, NullAudioDevice>::Current();
}

void AudioDevice::SetCurrent(std::shared_ptr<AudioDevice> device) {
    DeviceSlot<AudioDevice, NullAudioDevice>::SetCurrent(std::move(device));
}

VoiceId NullAudioDevice::Play(const VoiceRequest& request) {
    if (!request.clip.valid()) return 0;
    if (voices_.size() >= kMaxVoices) {
        // Nobody advances the clock of a headless run: clips of unknown length
        // would pile up, so the oldest one-shot (else the oldest voice) ends.
        auto oldest = std::find_if(voices_.begin(), voices_.end(),
                                   [](const auto& v) { return !v.second.request.loop; });
        // Ids are handed out in ascending order and the map iterates by key, so the first match is
        // the oldest one.
        voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
    }
    VoiceId id = next_++;
    voices_[id] = Live{request, 0.0f};
    return id;
}

void NullAudioDevice::Stop(VoiceId voice) {
    voices_.erase(voice);
}

void NullAudioDevice::SetGain(VoiceId voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.request.gain = gain;
}

void NullAudioDevice::SetPitch(VoiceId voice, float pitch) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.request.pitch = pitch;
}

bool NullAudioDevice::IsPlaying(VoiceId voice) const {
    return voices_.count(voice) != 0;
}

// The pointer refers into the map, so it is good only until that voice ends.
const VoiceRequest* NullAudioDevice::Voice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second.request;
}

void NullAudioDevice::Advance(float seconds) {
    if (paused_ || seconds <= 0.0f) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Live& live = it->second;
        // Elapsed counts clip time: 0.5 s at pitch 2 adds 1 s. A pitch of zero or below adds
        // nothing, so such a voice stays until stopped or pushed out by the limit.
        live.elapsed += seconds * (live.request.pitch > 0.0f ? live.request.pitch : 0.0f);
        bool finished = !live.request.loop && live.request.clip.length > 0.0f &&
                        live.elapsed >= live.request.clip.length;
        // erase returns the following entry, which keeps the walk valid while voices are removed.
        it = finished ? voices_.erase(it) : std::next(it);
    }
}

}  // namespace engine
