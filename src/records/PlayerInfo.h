#pragma once

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

// The player's summary: star count, completion of the Survival levels and the
// overall best with its rank. Fills itself once the profile has loaded and keeps
// up with it from then on; the "summary" type (the main menu's panel) shows bare
// numbers, any other type labels them.
class PlayerInfo : public engine::Behaviour {
  public:
    static constexpr const char* kSummary = "summary";

    std::string _type;
    engine::Ref<engine::Text> _scoreText;
    engine::Ref<engine::Text> _starCount;
    engine::Ref<engine::Text> _completionText;
    engine::Ref<Player> _player;

    // Whole percent of the countable Survival levels (not on "Hold") the player
    // has beaten; 0 when the table has none.
    static std::int32_t CompletionPercent(const Player& player);

    // Writes the three texts from the profile as it is now.
    void Fill();

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::Routine WaitAndFill();
    bool loaded_ = false;
};

}  // namespace Korvane::Cryptsum
