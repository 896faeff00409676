#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseObject.h"

namespace Korvane::Cryptsum {

// A level's public description from the shipped Survival and Adventure tables: its
// name, status and the lowest score that earns two to five stars. Keyed by the Id of the
// level's LevelSettingsData.
class LevelData : public Korvane::Selvo::BaseObject {
  public:
    std::int32_t Id = 0;
    std::string Status;
    std::string Name;
    std::string Description;
    std::string Mode;
    std::int32_t TwoStarsScore = 0;
    std::int32_t ThreeStarsScore = 0;
    std::int32_t FourStarsScore = 0;
    std::int32_t FiveStarsScore = 0;

    // 0 for a level not won; otherwise 1 to 5, thresholds tested from the highest down.
    std::int32_t CalcStars(std::int32_t score, bool wins) const;

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override;
};

}  // namespace Korvane::Cryptsum
