/*
 * Keeps mixer groups in a flat list, with the tree held in each group's parent pointer, and maps
 * parameter names to groups. A parameter stores no value of its own: SetFloat and GetFloat write
 * and read the group's decibels, so two parameters exposed on one group share one volume.
 */
#include "engine/AudioMixer.h"

namespace engine {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {}

// Order matters here: AddGroup refuses an unknown parent and ExposeVolume an unknown group, so
// Master comes before its children and the groups before their parameters.
std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto mixer = std::make_shared<AudioMixer>("Mixer");
    mixer->AddGroup("Master");
    mixer->AddGroup("Sounds", "Master");
    mixer->AddGroup("Music", "Master");
    mixer->ExposeVolume("MasterVolume", "Master");
    mixer->ExposeVolume("SoundsVolume", "Sounds");
    mixer->ExposeVolume("MusicVolume", "Music");
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& group,
                                                      const std::string& parent) {
    // A taken name wins over the parent argument: the existing group keeps the parent it has, and
    // even an unknown parent goes unnoticed.
    if (auto existing = FindGroup(group)) return existing;
    std::shared_ptr<AudioMixerGroup> parentGroup;
    if (!parent.empty()) {
        parentGroup = FindGroup(parent);
        if (!parentGroup) return nullptr;
    }
    auto created = std::make_shared<AudioMixerGroup>(group, parentGroup);
    groups_.push_back(created);
    return created;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view group) const {
    for (const auto& g : groups_) {
        if (g->name() == group) return g;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(
    std::string_view text) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    for (const auto& g : groups_) {
        if (g->name().find(text) != std::string::npos) found.push_back(g);
    }
    return found;
}

bool AudioMixer::ExposeVolume(const std::string& parameter, const std::string& group) {
    auto g = FindGroup(group);
    if (!g) return false;
    // Exposing a name a second time points it at the new group; the old group keeps its volume.
    exposed_[parameter] = std::move(g);
    return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    // The value is stored unclamped; Gain treats anything at or below -80 as silence.
    it->second->setVolumeDb(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    value = it->second->volumeDb();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    // The default is a fixed 0 dB, not the volume the group had when it was exposed.
    return SetFloat(parameter, 0.0f);
}

}  // namespace engine
