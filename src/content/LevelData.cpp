/*
 * Binds a level row's fields to their property names and grades a run's score in stars.
 */
#include "content/LevelData.h"

namespace Korvane::Cryptsum {

void LevelData::MapProperties(Korvane::Selvo::PropertyList& properties) {
    properties("Id", Id)("Status", Status)("Name", Name)("Description", Description)("Mode", Mode)(
        "TwoStarsScore", TwoStarsScore)("ThreeStarsScore", ThreeStarsScore)(
        "FourStarsScore", FourStarsScore)("FiveStarsScore", FiveStarsScore);
}

std::int32_t LevelData::CalcStars(std::int32_t score, bool wins) const {
    if (!wins) return 0;
    // Thresholds are inclusive: with 100, 200, 300 and 400, a winning 300 earns 4 stars and a
    // winning 99 earns 1.
    if (score >= FiveStarsScore) return 5;
    if (score >= FourStarsScore) return 4;
    if (score >= ThreeStarsScore) return 3;
    if (score >= TwoStarsScore) return 2;
    return 1;
}

}  // namespace Korvane::Cryptsum
