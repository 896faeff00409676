#pragma once

#include <memory>
#include <vector>

#include "content/SceneryData.h"
#include "engine/Behaviour.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Ref.h"

namespace Korvane::Cryptsum {

// Dresses the battle corridor in a level's scenery: the floor, roof and wall
// materials and the colour of the corridor's lights. Lives with "GameScene"; the
// level manager applies the level's scenery when each room loads.
class SceneryManager : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::MeshRenderer>> floors;
    std::vector<engine::Ref<engine::MeshRenderer>> roofs;
    std::vector<engine::Ref<engine::MeshRenderer>> walls;
    std::vector<engine::Ref<engine::Light>> lights;
    // The scenery last applied (owned by the data set), or none.
    const SceneryData* sceneryData = nullptr;

    void Setup(const SceneryData* data);

    // The surface material a scenery describes (its tint and texture).
    static std::shared_ptr<engine::Material> MakeMaterial(const SceneryData::Material& look,
                                                          const std::string& name);

    // A manager over the corridor of a loaded battle scene: the surfaces named
    // "Floor", "Roof", "WallLeft"/"WallRight" and the player's "Flashlight".
    static SceneryManager* AttachToBattleScene();
};

}  // namespace Korvane::Cryptsum
