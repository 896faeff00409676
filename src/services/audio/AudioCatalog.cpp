/*
 * Turns the two JSON index files into a catalog of sounds and music tracks, and sets up an audio
 * manager from it. Load runs the sounds reader and then the music reader; both open their file
 * through ReadIndex and check each clip record with ReadClip. The first fault ends the load, and
 * its text gains the record's position and the file on the way up. AddAudioManager then copies the
 * loaded lists into a new manager, so the catalog need not outlive it.
 */
#include "services/audio/AudioCatalog.h"

#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "services/audio/AudioManager.h"

namespace {

using nlohmann::json;

// Reads one index file; on a fault sets error to "<file>: <what>".
bool ReadIndex(const std::filesystem::path& file, json& doc, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = fmt::format("{}: cannot be read", file.string());
        return false;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, which is why
    // it is tested here and not caught.
    doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fmt::format("{}: not a JSON object", file.string());
        return false;
    }
    return true;
}

// One clip record {"clip": name, "length": seconds}.
bool ReadClip(const json& record, engine::AudioClip& clip, std::string& what) {
    // The order of the tests matters: the key must exist before it is looked up in a const record,
    // and the type must fit before get, which throws on a mismatch. The clip is filled only once
    // both fields have passed.
    if (!record.is_object() || !record.contains("clip") || !record["clip"].is_string() ||
        record["clip"].get<std::string>().empty()) {
        what = "field \"clip\" must be a non-empty text";
        return false;
    }
    // A length of 0 is accepted; the manager's random music loop takes it as unknown.
    if (!record.contains("length") || !record["length"].is_number() ||
        record["length"].get<double>() < 0.0) {
        what = "field \"length\" must be a number of seconds";
        return false;
    }
    clip.name = record["clip"].get<std::string>();
    clip.length = record["length"].get<float>();
    return true;
}

bool ReadSounds(const std::filesystem::path& file, AudioCatalog& catalog, std::string& error) {
    json doc;
    if (!ReadIndex(file, doc, error)) return false;
    // Both pitch bounds are optional. One that is absent or not a number is passed over without an
    // error and keeps the catalog's default, 0.9 or 1.1.
    if (doc.contains("minSoundPitch") && doc["minSoundPitch"].is_number())
        catalog.minSoundPitch = doc["minSoundPitch"].get<float>();
    if (doc.contains("maxSoundPitch") && doc["maxSoundPitch"].is_number())
        catalog.maxSoundPitch = doc["maxSoundPitch"].get<float>();
    if (!doc.contains("sounds") || !doc["sounds"].is_array()) {
        error = fmt::format("{}: field \"sounds\" must be a list", file.string());
        return false;
    }
    std::size_t index = 0;
    for (const json& record : doc["sounds"]) {
        // Always returns false, so a check can report and leave in one statement. It reads index
        // by reference and so names the current record: a bad length in the first clip of the
        // third sound gives the file, then "sounds[2]: clips[0]: field "length" must be a number
        // of seconds".
        auto fail = [&](const std::string& what) {
            error = fmt::format("{}: sounds[{}]: {}", file.string(), index, what);
            return false;
        };
        if (!record.is_object() || !record.contains("name") || !record["name"].is_string())
            return fail("field \"name\" must be a text");
        const auto name = AudioClipSettings::ParseClipName(record["name"].get<std::string>());
        if (!name)
            return fail(
                fmt::format("unknown sound name \"{}\"", record["name"].get<std::string>()));
        AudioClipSettings settings;
        settings.Name = *name;
        // A record without a volume keeps the default of 1.
        if (record.contains("volume")) {
            if (!record["volume"].is_number()) return fail("field \"volume\" must be a number");
            settings.Volume = record["volume"].get<float>();
            if (settings.Volume < 0.0f || settings.Volume > 1.0f)
                return fail("field \"volume\" must lie in 0..1");
        }
        if (!record.contains("clips") || !record["clips"].is_array() || record["clips"].empty())
            return fail("field \"clips\" must be a non-empty list");
        std::size_t clipIndex = 0;
        for (const json& clipRecord : record["clips"]) {
            engine::AudioClip clip;
            std::string what;
            if (!ReadClip(clipRecord, clip, what))
                return fail(fmt::format("clips[{}]: {}", clipIndex, what));
            settings.Clips.push_back(std::move(clip));
            ++clipIndex;
        }
        // A name listed twice is not rejected. Both entries are kept in file order, and
        // AudioManager::Play uses the first one it finds.
        catalog.sounds.push_back(std::move(settings));
        ++index;
    }
    return true;
}

bool ReadMusic(const std::filesystem::path& file, AudioCatalog& catalog, std::string& error) {
    json doc;
    if (!ReadIndex(file, doc, error)) return false;
    // Unlike the sounds list, this one may not be empty: the manager starts track 0 by itself. The
    // file's order matters too, as tracks are asked for by their position.
    if (!doc.contains("tracks") || !doc["tracks"].is_array() || doc["tracks"].empty()) {
        error = fmt::format("{}: field \"tracks\" must be a non-empty list", file.string());
        return false;
    }
    std::size_t index = 0;
    for (const json& record : doc["tracks"]) {
        engine::AudioClip clip;
        std::string what;
        if (!ReadClip(record, clip, what)) {
            error = fmt::format("{}: tracks[{}]: {}", file.string(), index, what);
            return false;
        }
        catalog.music.push_back(std::move(clip));
        ++index;
    }
    return true;
}

}  // namespace

AudioCatalog::LoadResult AudioCatalog::Load(const std::filesystem::path& assetsDirectory,
                                            AudioCatalog& catalog) {
    AudioCatalog loaded;
    LoadResult result;
    // Reading goes into a local catalog, so a fault in either file leaves the caller's catalog as
    // it was, and loading again replaces the lists instead of adding to them. After a fault in the
    // sounds the music file is not read, so error holds that first fault.
    if (!ReadSounds(assetsDirectory / "sounds" / "sounds.json", loaded, result.error) ||
        !ReadMusic(assetsDirectory / "music" / "music.json", loaded, result.error)) {
        return result;
    }
    catalog = std::move(loaded);
    result.ok = true;
    return result;
}

AudioManager* AudioCatalog::AddAudioManager(
    engine::GameObject& object, const std::shared_ptr<engine::AudioMixer>& mixer) const {
    auto* soundsSource = object.AddComponent<engine::AudioSource>();
    soundsSource->setPlayOnAwake(false);
    auto* musicSource = object.AddComponent<engine::AudioSource>();
    musicSource->setPlayOnAwake(false);
    // A track repeats until the manager switches it or stops it.
    musicSource->setLoop(true);
    if (mixer) {
        soundsSource->setOutputAudioMixerGroup(mixer->FindGroup("Sounds"));
        musicSource->setOutputAudioMixerGroup(mixer->FindGroup("Music"));
    }
    auto* manager = object.AddComponent<AudioManager>();
    manager->soundsAudioSource = soundsSource;
    manager->musicAudioSource = musicSource;
    manager->audioClips = sounds;
    // Outside a scene build the manager has already woken with an empty list.
    manager->audioClipsCount = static_cast<std::int32_t>(sounds.size());
    manager->minSoundPitch = minSoundPitch;
    manager->maxSoundPitch = maxSoundPitch;
    // The tracks have to be in place before the manager's Start, which asks for track 0 and only
    // logs a warning when the list is empty.
    manager->musicAudioClips = music;
    return manager;
}
