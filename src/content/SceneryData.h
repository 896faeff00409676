#pragma once

#include <string>

#include "questions/Rgba.h"

namespace Korvane::Cryptsum {

// The look of one corridor: the floor, roof and wall materials, the light colour and
// the fog. Loaded from the data assets and shared by every level that names it.
struct SceneryData {
    // One surface material: a tint and an optional texture file under assets/art.
    struct Material {
        Rgba Color{1.0f, 1.0f, 1.0f, 1.0f};
        std::string Texture;
    };

    std::string name;
    Material FloorMaterial;
    Material RoofMaterial;
    Material WallsMaterial;
    Rgba LightsColor{1.0f, 1.0f, 1.0f, 1.0f};
    Rgba FogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float FogDensity = 0.0f;
};

}  // namespace Korvane::Cryptsum
