/*
 * Drives a menu button that starts one level. Awake wires the click, Start applies the lock once,
 * and Update polls the stored stars so a profile that loads late still shows. LoadLevel checks the
 * lock again at the click.
 */
#include "levels/LevelButton.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "levels/LevelManager.h"

namespace Korvane::Cryptsum {

void LevelButton::Awake() {
    button = GetComponent<engine::Button>();
    if (button) button->onClick().Add(this, [this] { LoadLevel(level); });
}

void LevelButton::Start() {
    const bool locked = level && !LevelManager::IsUnlocked(*level);
    if (button && (!level || locked)) button->setInteractable(false);
    if (lockedDisplay) lockedDisplay->SetActive(locked);
    RefreshStars();
}

void LevelButton::Update() {
    RefreshStars();
}

bool LevelButton::IsUsable() const {
    return button && button->IsInteractable() && level && LevelManager::IsUnlocked(*level);
}

void LevelButton::LoadLevel(LevelSettingsData* target) {
    if (!target || !LevelManager::IsUnlocked(*target)) return;
    if (LevelManager* manager = LevelManager::Instance()) manager->LoadLevel(target, 0);
}

std::string LevelButton::StarsMarkup(std::int32_t stars) {
    // Out-of-range counts are pulled into 0 to 5, so 7 lights five stars; 2 gives two lit and
    // three dim.
    stars = std::clamp(stars, 0, 5);
    std::string lit;
    std::string dim;
    for (int i = 0; i < stars; ++i) lit += "\xE2\x98\x85";
    for (int i = stars; i < 5; ++i) dim += "\xE2\x98\x85";
    std::string out;
    if (!lit.empty()) out += "<color=#F5C453>" + lit + "</color>";
    if (!dim.empty()) out += "<color=#4A4458>" + dim + "</color>";
    return out;
}

void LevelButton::RefreshStars() {
    if (!level) return;
    const std::int32_t stars = LevelManager::StoredStars(*level);
    // shownStars_ starts at -1, so the first pass writes the text even for 0 stars; later passes
    // write only on a change.
    if (stars == shownStars_) return;
    shownStars_ = stars;
    if (starsText) starsText->setText(StarsMarkup(stars));
}

}  // namespace Korvane::Cryptsum
