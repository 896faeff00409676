#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "services/audio/AudioClipSettings.h"

namespace engine {
class AudioMixer;
class GameObject;
}  // namespace engine

class AudioManager;

// The game's shipped sounds and music as listed by the index files beside
// them (assets/sounds/sounds.json, assets/music/music.json): each sound name
// with its volume and variants, the music tracks in index order, every clip
// with its length. Loaded once at start-up; a broken index names the file and
// the record.
class AudioCatalog {
  public:
    std::vector<AudioClipSettings> sounds;
    std::vector<engine::AudioClip> music;
    float minSoundPitch = 0.9f;
    float maxSoundPitch = 1.1f;

    struct LoadResult {
        bool ok = false;
        std::string error;  // file, record and field of the first fault
    };
    // Reads both index files under the assets folder into catalog.
    static LoadResult Load(const std::filesystem::path& assetsDirectory, AudioCatalog& catalog);

    // Puts the game's audio manager on the object: a sounds source routed to
    // the mixer's "Sounds" group, a looping music source routed to "Music", and
    // the manager holding this catalog's sounds, tracks and pitch range. The
    // mixer may be null (no routing).
    AudioManager* AddAudioManager(engine::GameObject& object,
                                  const std::shared_ptr<engine::AudioMixer>& mixer) const;
};
