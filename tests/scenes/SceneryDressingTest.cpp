// Every scenery of the shipped data dresses the battle corridor, each in a look
// of its own: its props, their meshes and the colour of its light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/MeshRenderer.h"
#include "platform/sdl/MeshLibrary.h"
#include "scenes/BattleParts.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

// What a player sees of a corridor's dressing: the meshes standing in it
// (props, not the box-shaped floor and walls) and its lights' colours.
struct Dressing {
    std::set<std::string> props;
    std::set<std::tuple<int, int, int>> lightColours;
    int lights = 0;
    std::set<std::string> surfaces;  // the named box surfaces
    bool operator<(const Dressing& o) const {
        return std::tie(props, lightColours) < std::tie(o.props, o.lightColours);
    }
};

Dressing Build(const SceneryData& scenery, GameData& data) {
    engine::testing::SceneHarness harness;
    Dressing out;
    harness.Load("Corridor", [&](engine::Scene&) {
        const battle_scene::BattleInputs in{&data.OutlineColors(), &scenery, &data.Layout()};
        battle_scene::BuildCorridor(in);
        battle_scene::BuildTorches(in);
    });
    for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>()) {
        EXPECT_TRUE(platform::sdl::MeshLibrary::Has(r->mesh()))
            << scenery.name << ": no built-in mesh " << r->mesh();
        if (platform::sdl::MeshLibrary::IsBox(r->mesh()))
            out.surfaces.insert(r->gameObject()->name());
        else
            out.props.insert(r->mesh());
    }
    for (engine::Light* light : engine::FindObjectsOfType<engine::Light>()) {
        if (!light->gameObject()->activeInHierarchy()) continue;  // the door's, until it opens
        ++out.lights;
        const engine::Color c = light->color();
        out.lightColours.emplace(int(std::lround(c.r * 10)), int(std::lround(c.g * 10)),
                                 int(std::lround(c.b * 10)));
    }
    return out;
}

TEST(SceneryDressingTest, EveryShippedSceneryBuildsACorridorOfItsOwnLook) {
    const GameData::LoadResult loaded = GameData::Load(AssetPaths::AssetsDirectory());
    ASSERT_TRUE(loaded.Ok());
    const auto& data = loaded.data;
    ASSERT_GE(data->Sceneries().size(), 6u);
    std::map<Dressing, std::string> looks;
    for (const auto& scenery : data->Sceneries()) {
        const Dressing dressing = Build(*scenery, *data);
        for (const char* surface : {"Floor", "Roof", "WallLeft", "WallRight", "EndWall", "Door"})
            EXPECT_TRUE(dressing.surfaces.count(surface)) << scenery->name << " has no " << surface;
        EXPECT_GE(dressing.lights, 8) << scenery->name << " is hardly lit";
        const auto [at, fresh] = looks.emplace(dressing, scenery->name);
        EXPECT_TRUE(fresh) << scenery->name << " is dressed as " << at->second << " is";
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
