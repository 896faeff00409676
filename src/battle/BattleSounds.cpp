/*
 * Counts each sound, music and vibration request, then forwards it to the current backend. The
 * backend and the counters are function-local statics, built on first use and shared by the whole
 * process. Unless another backend is installed, ManagersBackend passes requests to the audio and
 * haptics managers and drops those whose manager is absent.
 */
#include "battle/BattleSounds.h"

#include "services/audio/AudioManager.h"
#include "services/audio/HapticFeedbackManager.h"

namespace Korvane::Cryptsum {

namespace {

// Without a backend the calls go to the game's audio and haptics managers, when
// they are alive (the audio manager lives from the first scene on, the haptics
// manager with the battle scene).
class ManagersBackend : public BattleSounds::Backend {
  public:
    // Instance is looked up on each call and not kept, so the managers may appear or go away
    // between two sounds.
    void Play(BattleClip clip, bool randomPitch) override {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->Play(clip, randomPitch);
    }
    void PlayMusic(int musicIndex, bool dontInterrupt) override {
        if (AudioManager* audio = AudioManager::Instance.get())
            audio->PlayMusic(musicIndex, dontInterrupt);
    }
    void PlayNextMusic() override {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayNextMusic();
    }
    void PauseMusic(bool pause) override {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PauseMusic(pause);
    }
    void LightVibration() override {
        if (HapticFeedbackManager* haptics = HapticFeedbackManager::Instance.get())
            haptics->LightVibration();
    }
    void DefaultVibration() override {
        if (HapticFeedbackManager* haptics = HapticFeedbackManager::Instance.get())
            haptics->DefaultVibration();
    }
};

// Returned by reference so that SetBackend can replace the pointer in place.
std::shared_ptr<BattleSounds::Backend>& CurrentBackend() {
    static std::shared_ptr<BattleSounds::Backend> backend = std::make_shared<ManagersBackend>();
    return backend;
}
BattleSounds::Counts& MutableCounts() {
    static BattleSounds::Counts counts;
    return counts;
}
}  // namespace

// Only the receiver changes here; the counts run on across a swap until ResetCounts.
void BattleSounds::SetBackend(std::shared_ptr<Backend> backend) {
    CurrentBackend() = backend ? std::move(backend) : std::make_shared<ManagersBackend>();
}

void BattleSounds::Play(BattleClip clip, bool randomPitch) {
    auto index = static_cast<std::int32_t>(clip);
    // The range check guards the array: a clip value outside 0 to 12 is not counted but is still
    // forwarded.
    if (index >= 0 && index < 13) ++MutableCounts().plays[index];
    if (auto& b = CurrentBackend()) b->Play(clip, randomPitch);
}

void BattleSounds::PlayMusic(int musicIndex, bool dontInterrupt) {
    ++MutableCounts().musicStarts;
    if (auto& b = CurrentBackend()) b->PlayMusic(musicIndex, dontInterrupt);
}

void BattleSounds::PlayNextMusic() {
    ++MutableCounts().nextMusic;
    if (auto& b = CurrentBackend()) b->PlayNextMusic();
}

void BattleSounds::PauseMusic(bool pause) {
    ++MutableCounts().musicPauses;
    if (auto& b = CurrentBackend()) b->PauseMusic(pause);
}

void BattleSounds::LightVibration() {
    ++MutableCounts().lightVibrations;
    if (auto& b = CurrentBackend()) b->LightVibration();
}

void BattleSounds::DefaultVibration() {
    ++MutableCounts().defaultVibrations;
    if (auto& b = CurrentBackend()) b->DefaultVibration();
}

// A live view, not a snapshot: later calls change what the reference shows, and ResetCounts zeroes
// it in place.
const BattleSounds::Counts& BattleSounds::counts() {
    return MutableCounts();
}

void BattleSounds::ResetCounts() {
    MutableCounts() = Counts{};
}

}  // namespace Korvane::Cryptsum
