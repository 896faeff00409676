#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioMixerGroup.h"

namespace engine {

// A mixer asset: a tree of groups and named float parameters exposed on them.
// An exposed parameter is a group's volume in decibels (0 = unchanged, -80 =
// silent). Shared by the scenes that route sources into it; lives as long as
// anything holds it.
class AudioMixer {
  public:
    explicit AudioMixer(std::string name = "Mixer");

    // The game's mixer: "Master" with children "Sounds" and "Music", exposing
    // "MasterVolume", "SoundsVolume" and "MusicVolume", all at 0 dB.
    static std::shared_ptr<AudioMixer> CreateDefault();

    const std::string& name() const { return name_; }

    // Adds a group under the named parent ("" for a root); returns the existing
    // group when the name is taken, nullptr when the parent is unknown.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& group,
                                              const std::string& parent = "");
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view group) const;
    // Groups whose name contains the text (all groups for "").
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view text) const;

    // Exposes a group's volume under a parameter name; false for an unknown group.
    bool ExposeVolume(const std::string& parameter, const std::string& group);

    // Sets an exposed parameter; false (and no change) when none has that name.
    bool SetFloat(std::string_view parameter, float value);
    // Reads an exposed parameter into value; false when none has that name.
    bool GetFloat(std::string_view parameter, float& value) const;
    // Returns an exposed parameter to its default (0 dB).
    bool ClearFloat(std::string_view parameter);

  private:
    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> exposed_;
};

}  // namespace engine
