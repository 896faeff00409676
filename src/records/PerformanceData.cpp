#include "records/PerformanceData.h"

#include "records/AppController.h"

namespace Korvane::Cryptsum {

void PerformanceData::MapProperties(Korvane::Selvo::PropertyList& properties) {
    properties("SurvivalId", SurvivalId)("AdventureId", AdventureId)("Defeated", Defeated)(
        "MaxScore", MaxScore)("Rank", Rank)("Stars", Stars);
}

const LevelData* PerformanceData::CalcSurvivalData() const {
    auto it = AppController::SurvivalDict.find(SurvivalId);
    return it == AppController::SurvivalDict.end() ? nullptr : &it->second;
}

const LevelData* PerformanceData::CalcAdventureData() const {
    auto it = AppController::AdventureDict.find(AdventureId);
    return it == AppController::AdventureDict.end() ? nullptr : &it->second;
}

}  // namespace Korvane::Cryptsum
