#pragma once

#include <cstdint>

#include "engine/Behaviour.h"

namespace Korvane::Cryptsum {

// A room picker that only stores the chosen room number ("CurrentLevel") and opens
// the battle scene without starting a run; the battle then plays what its loader
// configured, as a one-room level that records nothing. Lives with its menu.
class StageSelectionScreen : public engine::Behaviour {
  public:
    static constexpr const char* kCurrentLevelKey = "CurrentLevel";
    void OnClickRoomButton(std::int32_t roomId);
};

}  // namespace Korvane::Cryptsum
