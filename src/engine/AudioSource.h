#pragma once

#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioDevice.h"
#include "engine/AudioMixerGroup.h"
#include "engine/Behaviour.h"

namespace engine {

// Plays clips through the current AudioDevice. A source has one main voice
// (Play: restarts its clip, cutting off what it played) and any number of
// one-shots (PlayOneShot: overlapping, each at its own volume scale). Volume,
// mute and the output mixer group's gain apply to all of its voices and
// follow changes, mixer parameters included, within the frame; pitch too.
// Disabling or destroying the source stops its voices; with playOnAwake the
// clip starts each time the source is enabled.
class AudioSource : public Behaviour {
  public:
    const AudioClip& clip() const { return clip_; }
    void setClip(AudioClip clip) { clip_ = std::move(clip); }
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p);
    bool loop() const { return loop_; }
    void setLoop(bool v) { loop_ = v; }
    bool mute() const { return mute_; }
    void setMute(bool v);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool v) { playOnAwake_ = v; }
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
    void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> g);

    void Play();
    void Stop();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // The main voice is playing (one-shots do not count).
    bool isPlaying() const;

    // The gain a voice at this volume scale gets now.
    float GainFor(float volumeScale) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Voice {
        VoiceId id;
        float scale;
        float gain;
    };
    void PushGains(bool force);

    AudioClip clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    std::shared_ptr<AudioMixerGroup> group_;
    Voice main_{0, 1.0f, 0.0f};
    std::vector<Voice> oneShots_;
};

}  // namespace engine
