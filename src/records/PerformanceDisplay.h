#pragma once

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "records/PerformanceData.h"

namespace Korvane::Cryptsum {

// One card of the profile's performance list: the board's name, the player's
// best, place and stars there, and a way to open that board. The stars shown are
// raised by the place (a first place is worth five) and written back into the
// profile's own record.
class PerformanceDisplay : public engine::Behaviour {
  public:
    static constexpr const char* kScoreboardScene = "Scoreboard";

    // The profile's record shown; set when the card is made, read when it starts.
    PerformanceData* Data = nullptr;
    engine::Ref<engine::Text> _name;
    engine::Ref<engine::Text> _maxScore;
    engine::Ref<engine::Text> _rank;
    // Its first five children are the stars, in order; the earned ones are shown.
    engine::Ref<engine::GameObject> _starHolder;

    // The stars a record shows at a place on its board.
    static std::int32_t RaisedStars(std::int32_t stars, std::int32_t rank);
    // The card's title: the level's name, or "Overall".
    std::string BoardName() const;

    // Opens the card's board in the scoreboard.
    void GoToScoreboard();

  protected:
    void Start() override;

  private:
    engine::Routine Fill();
    // The Survival level of the board, taken at start, so that the button still
    // works once the profile's records have been replaced (a profile deletion).
    std::int32_t survivalId_ = 0;
};

}  // namespace Korvane::Cryptsum
