#pragma once

#include <cstdint>

#include "content/LevelData.h"
#include "framework/data/BaseObject.h"

namespace Korvane::Cryptsum {

// The player's statistics on one board: a Survival level, an Adventure level,
// an event or the overall board. Held by the player profile; the Survival ones
// are also written to the local save in this record's JSON form.
class PerformanceData : public Korvane::Selvo::BaseObject {
  public:
    std::int32_t SurvivalId = 0;
    std::int32_t AdventureId = 0;
    bool Defeated = false;
    std::int32_t MaxScore = 0;
    // 1-based place on the board; 0 when not on it or the board is not known yet.
    std::int32_t Rank = 0;
    std::int32_t Stars = 0;

    // The level definition behind this status in the app controller's tables;
    // nothing when the table has no level under the id.
    const LevelData* CalcSurvivalData() const;
    const LevelData* CalcAdventureData() const;

  protected:
    // In the header, so that the mapping (the local save's parser) needs none of the
    // level tables.
    void MapProperties(Korvane::Selvo::PropertyList& properties) override {
        properties("SurvivalId", SurvivalId)("AdventureId", AdventureId)("Defeated", Defeated)(
            "MaxScore", MaxScore)("Rank", Rank)("Stars", Stars);
    }
};

}  // namespace Korvane::Cryptsum
