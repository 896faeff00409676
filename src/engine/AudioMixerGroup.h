#pragma once

#include <memory>
#include <string>

namespace engine {

// One bus of an audio mixer: a volume in decibels applied to everything routed
// through it and through its parent chain. Owned by its AudioMixer; sources hold
// shared references so a group outlives a mixer that is dropped mid-scene.
class AudioMixerGroup {
  public:
    AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}

    const std::string& name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }

    float volumeDb() const { return volumeDb_; }
    void setVolumeDb(float db) { volumeDb_ = db; }

    // Linear gain of this group and its parents: 10^(dB/20) multiplied up the
    // chain; -80 dB or lower counts as silence.
    float Gain() const;

  private:
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

}  // namespace engine
