#pragma once

#include <string>

#include "scenes/GameConfig.h"

namespace Korvane::Cryptsum {

// Registers every scene of the game with the current engine. Scenes are built
// in code from the scene kit (Kit.h); a screen's tunable measures come from the
// data set's layout, every other configured value lives in its builders.
class Scenes {
  public:
    // The scene the game opens with: it holds the long-lived controllers and
    // moves on to the main menu.
    static constexpr const char* kFirstScene = "Boot";
    static constexpr const char* kRoomMenu = "RoomMenu";

    // `config` is copied; the first scene hands it to the long-lived controllers.
    static void RegisterAll(const GameConfig& config = {});
};

}  // namespace Korvane::Cryptsum
