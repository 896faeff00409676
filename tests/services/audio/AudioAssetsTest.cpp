/*
 * Checks the shipped sound and music files against the index that lists them, then the index
 * loader's error messages and the manager built from a catalog. AudioCatalog::Load is the shared
 * entry point: it fills a catalog from a folder, and the tests compare its entries with the files
 * on disk or hand them to a manager in a scene. The shipped assets are only read, while the
 * broken-index test writes its own small folder under the system's temporary directory and removes
 * it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AudioMixer.h"
#include "engine/GameObject.h"
#include "services/audio/AudioCatalog.h"
#include "services/audio/AudioManager.h"
#include "support/SceneHarness.h"

namespace {

namespace fs = std::filesystem;
using ClipName = AudioClipSettings::ClipName;

const fs::path kAssets = CRYPTSUM_TEST_ASSETS_DIR;

// Clips are named without an extension, so either format will do. A missing path or a directory of
// that name gives false rather than an error.
bool HasFile(const fs::path& folder, const std::string& clip) {
    for (const char* extension : {".ogg", ".wav"}) {
        if (fs::is_regular_file(folder / (clip + extension))) return true;
    }
    return false;
}

TEST(AudioAssetsTest, EverySoundNameHasAFileInTheSoundsFolder) {
    for (ClipName name : AudioClipSettings::AllClipNames) {
        const std::string stem(AudioClipSettings::NameOf(name));
        bool found = false;
        for (const auto& entry : fs::directory_iterator(kAssets / "sounds")) {
            const std::string file = entry.path().stem().string();
            const std::string ext = entry.path().extension().string();
            // A sound's file bears its name alone or its name, an underscore and a suffix. For
            // "Damage", Damage.ogg and Damage_2.wav match but Damages.ogg does not. Searching with
            // rfind from position 0 makes it a prefix test.
            if ((ext == ".ogg" || ext == ".wav") &&
                (file == stem || file.rfind(stem + "_", 0) == 0)) {
                found = true;
            }
        }
        EXPECT_TRUE(found) << stem;
    }
}

TEST(AudioAssetsTest, ShippedIndexListsEverySoundAndTrackWithItsFile) {
    AudioCatalog catalog;
    const auto result = AudioCatalog::Load(kAssets, catalog);
    ASSERT_TRUE(result.ok) << result.error;

    for (ClipName name : AudioClipSettings::AllClipNames) {
        const auto it = std::find_if(catalog.sounds.begin(), catalog.sounds.end(),
                                     [&](const auto& s) { return s.Name == name; });
        // Has to stop the test on failure, because the lines below dereference the iterator.
        ASSERT_NE(it, catalog.sounds.end()) << AudioClipSettings::NameOf(name);
        // Two variants would fall silent on every third play in a row (two recent
        // picks are locked): a sound has one clip or at least three.
        EXPECT_TRUE(it->Clips.size() == 1 || it->Clips.size() >= 3)
            << AudioClipSettings::NameOf(name);
        for (const auto& clip : it->Clips) {
            EXPECT_TRUE(HasFile(kAssets / "sounds", clip.name)) << clip.name;
            EXPECT_GT(clip.length, 0.0f) << clip.name;
        }
    }
    // These sounds must have variants, so the single clip that the loop above accepts is not
    // enough for them.
    for (ClipName varied : {ClipName::Damage, ClipName::KeyboardFeedback, ClipName::MonsterDeath,
                            ClipName::MonsterSumDeathScream}) {
        const auto it = std::find_if(catalog.sounds.begin(), catalog.sounds.end(),
                                     [&](const auto& s) { return s.Name == varied; });
        EXPECT_GE(it->Clips.size(), 3u) << AudioClipSettings::NameOf(varied);
    }
    ASSERT_GE(catalog.music.size(), 4u);
    for (const auto& track : catalog.music) {
        EXPECT_TRUE(HasFile(kAssets / "music", track.name)) << track.name;
        EXPECT_GE(track.length, 20.0f) << track.name;
    }
}

TEST(AudioAssetsTest, BrokenIndexNamesTheFileAndRecord) {
    const fs::path dir = fs::temp_directory_path() / "cryptsum-audio-index-test";
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "music");
    {
        // Each stream is a temporary that closes, and so flushes, at the end of its statement,
        // before Load reads the files. The first record is valid and the second has an unknown
        // name, so the error must carry index 1, counted from zero.
        std::ofstream(dir / "sounds" / "sounds.json")
            << R"({"sounds": [{"name": "Damage", "clips": [{"clip": "d", "length": 0.3}]},
                              {"name": "Damages", "clips": [{"clip": "e", "length": 0.3}]}]})";
        std::ofstream(dir / "music" / "music.json")
            << R"({"tracks": [{"clip": "m", "length": 30}]})";
    }
    AudioCatalog catalog;
    auto result = AudioCatalog::Load(dir, catalog);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("sounds.json: sounds[1]: unknown sound name \"Damages\""),
              std::string::npos)
        << result.error;
    EXPECT_TRUE(catalog.sounds.empty());  // nothing half-loaded

    // Opening the file again truncates it. The name is now valid but its clip has no length, so
    // the error must give both the sound's index and the clip's.
    std::ofstream(dir / "sounds" / "sounds.json")
        << R"({"sounds": [{"name": "Damage", "clips": [{"clip": "d"}]}]})";
    result = AudioCatalog::Load(dir, catalog);
    EXPECT_NE(result.error.find("sounds[0]: clips[0]: field \"length\""), std::string::npos)
        << result.error;
    fs::remove_all(dir);
}

TEST(AudioAssetsTest, AddAudioManagerRoutesSourcesThroughTheMixer) {
    AudioCatalog catalog;
    ASSERT_TRUE(AudioCatalog::Load(kAssets, catalog).ok);
    auto mixer = engine::AudioMixer::CreateDefault();
    engine::testing::SceneHarness harness;
    AudioManager* manager = nullptr;
    harness.Load("First", [&](engine::Scene&) {
        manager = catalog.AddAudioManager(*engine::GameObject::Create("Audio"), mixer);
    });
    ASSERT_TRUE(manager->soundsAudioSource && manager->musicAudioSource);
    EXPECT_EQ(manager->soundsAudioSource->outputAudioMixerGroup(), mixer->FindGroup("Sounds"));
    EXPECT_EQ(manager->musicAudioSource->outputAudioMixerGroup(), mixer->FindGroup("Music"));
    EXPECT_TRUE(manager->musicAudioSource->loop());
    EXPECT_EQ(manager->audioClipsCount, static_cast<std::int32_t>(catalog.sounds.size()));
    // The music source is expected to hold the catalog's first track once a frame has run.
    harness.StepFrames();
    EXPECT_EQ(manager->musicAudioSource->clip(), catalog.music[0]);
}

}  // namespace
