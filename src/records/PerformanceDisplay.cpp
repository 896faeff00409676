/*
 * Fills one profile card from the player's record once the app controller has loaded, and opens
 * the matching board on request. Start remembers the level id and launches Fill, which writes the
 * raised stars back through Data.
 */
#include "records/PerformanceDisplay.h"

#include "records/Scoreboard.h"

#include <algorithm>
#include <string>

#include "framework/core/SceneController.h"
#include "records/AppController.h"

namespace Korvane::Cryptsum {

void PerformanceDisplay::Start() {
    if (Data) survivalId_ = Data->SurvivalId;
    StartCoroutine(Fill());
}

// Stars are only ever raised: 2 stars become 4 at rank 9 and 3 at rank 10. Rank 0, meaning no
// known place, matches no case and leaves them alone.
std::int32_t PerformanceDisplay::RaisedStars(std::int32_t stars, std::int32_t rank) {
    if (stars > 4) return stars;
    if (rank == 1) return 5;
    if (rank >= 2 && rank <= 9) return std::max(stars, 4);
    if (rank >= 10 && rank <= 99) return std::max(stars, 3);
    return stars;
}

std::string PerformanceDisplay::BoardName() const {
    if (!Data) return "";
    if (Data->SurvivalId > 0) {
        const LevelData* level = Data->CalcSurvivalData();
        return level ? level->Name : "";
    }
    if (Data->AdventureId > 0) {
        const LevelData* level = Data->CalcAdventureData();
        return level ? level->Name : "";
    }
    return "Overall";
}

engine::Routine PerformanceDisplay::Fill() {
    co_await engine::WaitUntil([] { return AppController::IsLoaded; });
    if (!Data) co_return;
    if (_name) _name->setText(BoardName());
    // The overall board has neither id, and it shows at least one star even without a place.
    if (Data->SurvivalId <= 0 && Data->AdventureId <= 0 && Data->Stars == 0) Data->Stars = 1;
    if (_maxScore) _maxScore->setText(std::to_string(Data->MaxScore));
    if (_rank) _rank->setText("#" + std::to_string(Data->Rank));
    Data->Stars = RaisedStars(Data->Stars, Data->Rank);
    if (!_starHolder) co_return;
    // The clamp keeps a negative count from turning into a huge unsigned one and stops at the five
    // star children.
    const auto shown = static_cast<std::size_t>(std::clamp(Data->Stars, 0, 5));
    for (std::size_t i = 0; i < shown && i < _starHolder->childCount(); ++i)
        _starHolder->child(i)->SetActive(true);
}

void PerformanceDisplay::GoToScoreboard() {
    // A level's card opens its board preselected; every other card opens the
    // overall board.
    Scoreboard::CurrentLevelIndex =
        survivalId_ > 0 ? Scoreboard::LevelPosition(LevelSettingsData::Mode::Survival, survivalId_,
                                                    survivalId_ - 1)
                        : -1;
    Korvane::Selvo::SceneController::GoToScene(kScoreboardScene);
}

}  // namespace Korvane::Cryptsum
