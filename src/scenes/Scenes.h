#pragma once

#include <string>

#include "scenes/GameConfig.h"

namespace Korvane::Cryptsum {

// Registers every scene of the game with the current engine. Scenes are built
// in code; every configured value of a scene lives in its builder.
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
