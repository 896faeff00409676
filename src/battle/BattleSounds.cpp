#include "battle/BattleSounds.h"

namespace Korvane::Cryptsum {

namespace {
std::shared_ptr<BattleSounds::Backend>& CurrentBackend() {
    static std::shared_ptr<BattleSounds::Backend> backend;
    return backend;
}
BattleSounds::Counts& MutableCounts() {
    static BattleSounds::Counts counts;
    return counts;
}
}  // namespace

void BattleSounds::SetBackend(std::shared_ptr<Backend> backend) {
    CurrentBackend() = std::move(backend);
}

void BattleSounds::Play(BattleClip clip, bool randomPitch) {
    auto index = static_cast<std::int32_t>(clip);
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

const BattleSounds::Counts& BattleSounds::counts() {
    return MutableCounts();
}

void BattleSounds::ResetCounts() {
    MutableCounts() = Counts{};
}

}  // namespace Korvane::Cryptsum
