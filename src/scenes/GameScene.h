#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Scene;
}

namespace Korvane::Cryptsum {

// "GameScene": one room of the battle, built in code. The room, mode and level name
// come from BattleSetup (set before the load). Build composes the parts made by the
// builders of BattleParts.h (BattleWorld.cpp, BattleHud.cpp) and wires them; the
// tuning values are explained in docs/TUNING.md, the tunable measures come from
// the data set's layout (LayoutData).
class GameScene {
  public:
    static constexpr const char* kName = "GameScene";

    // The corridor: monsters spawn at kSpawnZ and end the run at kFinishZ; the speed
    // zones of the monsters split it at z = 2 and z = -3.
    static constexpr float kSpawnZ = 10.5f;
    static constexpr float kFinishZ = -4.5f;
    static constexpr float kCameraZ = -10.0f;
    static constexpr float kCameraY = 1.7f;

    static void Build(engine::Scene& scene);
};

}  // namespace Korvane::Cryptsum
