#pragma once

#include "engine/Prefab.h"

namespace engine {
class Scene;
}

namespace Korvane::Cryptsum {

// The scoreboard screen: a location selector over one board's rows, with the
// player's own row highlighted or pinned below the list, and a way back to the
// menu (button and Escape).
class ScoreboardScene {
  public:
    static constexpr const char* kName = "Scoreboard";
    static void Build(engine::Scene& scene);
    // One board row: a rounded face with rank, username, score, country and date.
    static engine::Prefab EntryPrefab();
};

}  // namespace Korvane::Cryptsum
