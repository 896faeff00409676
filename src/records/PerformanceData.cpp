/*
 * Finds the level behind a status by its id; the pointer leads into the app controller's table, so
 * it must not outlive that entry.
 */
#include "records/PerformanceData.h"

#include "records/AppController.h"

namespace Korvane::Cryptsum {

const LevelData* PerformanceData::CalcSurvivalData() const {
    auto it = AppController::SurvivalDict.find(SurvivalId);
    return it == AppController::SurvivalDict.end() ? nullptr : &it->second;
}

const LevelData* PerformanceData::CalcAdventureData() const {
    auto it = AppController::AdventureDict.find(AdventureId);
    return it == AppController::AdventureDict.end() ? nullptr : &it->second;
}

}  // namespace Korvane::Cryptsum
