/*
 * Keeps a level card's line at the stored best time, or at a note that there is none, checking on
 * each update.
 */
#include "levels/BestTimeLabel.h"

#include <fmt/format.h>

#include "levels/LevelManager.h"
#include "levels/LockedLevelHint.h"

namespace Korvane::Cryptsum {

// Minutes are not carried into hours: 75 gives "1:15" and 3725 gives "62:05".
std::string BestTimeLabel::Clock(std::int32_t seconds) {
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void BestTimeLabel::Update() {
    if (!level || !text) return;
    // A locked card's hint borrows the line for a while.
    if (const auto* hint = GetComponent<LockedLevelHint>(); hint && hint->Showing()) return;
    const std::int32_t best = LevelManager::StoredBest(*level);
    const std::string value = best > 0 ? "Best " + Clock(best) : "Not played yet";
    if (text->text() != value) text->setText(value);
}

}  // namespace Korvane::Cryptsum
