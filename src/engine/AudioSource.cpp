/*
 * Turns a source's settings into device voices and keeps them current. GainFor combines mute,
 * volume, the voice's scale and the mixer group's gain, and each Voice remembers the gain last
 * sent, so PushGains normally calls the device only for voices whose value changed. Setters push
 * at once; LateUpdate pushes again because a mixer parameter can change without the source being
 * told. An id of 0 in main_ means there is no main voice.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AudioSource::GainFor(float volumeScale) const {
    if (mute_) return 0.0f;
    float g = volume_ * volumeScale;
    if (group_) g *= group_->Gain();
    return g;
}

void AudioSource::setVolume(float v) {
    // std::clamp would let NaN through, so a non-finite volume becomes silence first.
    volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    PushGains(false);
}

void AudioSource::setMute(bool v) {
    mute_ = v;
    PushGains(false);
}

void AudioSource::setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> g) {
    group_ = std::move(g);
    PushGains(false);
}

void AudioSource::setPitch(float p) {
    pitch_ = std::isfinite(p) ? p : 1.0f;
    AudioDevice& device = AudioDevice::Current();
    if (main_.id) device.SetPitch(main_.id, pitch_);
    for (const Voice& v : oneShots_) device.SetPitch(v.id, pitch_);
}

void AudioSource::Play() {
    AudioDevice& device = AudioDevice::Current();
    if (main_.id) device.Stop(main_.id);
    // The id stays 0 unless the device starts a voice, so when the check below returns early the
    // old sound has stopped and isPlaying reads false.
    main_ = Voice{0, 1.0f, GainFor(1.0f)};
    if (!clip_.valid() || !isActiveAndEnabled()) return;
    // The request takes the clip and loop flag as they are now; changing them later affects the
    // next Play, not this voice.
    main_.id = device.Play(VoiceRequest{clip_, main_.gain, pitch_, loop_});
}

void AudioSource::Stop() {
    AudioDevice& device = AudioDevice::Current();
    if (main_.id) device.Stop(main_.id);
    main_.id = 0;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!clip.valid() || !isActiveAndEnabled()) return;
    AudioDevice& device = AudioDevice::Current();
    // Ended one-shots are dropped here as well as in LateUpdate, so many calls within one frame do
    // not pile up dead ids.
    std::erase_if(oneShots_, [&](const Voice& v) { return !device.IsPlaying(v.id); });
    float gain = GainFor(volumeScale);
    VoiceId id = device.Play(VoiceRequest{clip, gain, pitch_, false});
    // The scale is kept so the gain can be recomputed: scale 0.4 at volume 0.5 gives 0.2, and
    // raising the volume to 1 gives 0.4.
    if (id) oneShots_.push_back(Voice{id, volumeScale, gain});
}

bool AudioSource::isPlaying() const {
    return main_.id != 0 && AudioDevice::Current().IsPlaying(main_.id);
}

void AudioSource::PushGains(bool force) {
    AudioDevice& device = AudioDevice::Current();
    auto push = [&](Voice& v) {
        float g = GainFor(v.scale);
        if (force || g != v.gain) {
            v.gain = g;
            device.SetGain(v.id, g);
        }
    };
    if (main_.id) push(main_);
    for (Voice& v : oneShots_) push(v);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_.valid()) Play();
}

void AudioSource::OnDisable() {
    AudioDevice& device = AudioDevice::Current();
    Stop();
    for (const Voice& v : oneShots_) device.Stop(v.id);
    oneShots_.clear();
}

void AudioSource::LateUpdate() {
    AudioDevice& device = AudioDevice::Current();
    std::erase_if(oneShots_, [&](const Voice& v) { return !device.IsPlaying(v.id); });
    PushGains(false);
}

}  // namespace engine
