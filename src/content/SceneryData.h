#pragma once

#include <string>

#include "questions/Rgba.h"

namespace Korvane::Cryptsum {

// The look of one corridor: the floor, roof and wall materials, the light colour,
// the fog and the dressing that gives the corridor its character. Loaded from the
// data assets and shared by every level that names it.
struct SceneryData {
    // What the corridor is dressed with, beyond its surfaces' colours: which
    // props stand in it, what lights it and how its floor and walls are laid.
    enum class Dressing {
        Torches,      // flagstones, brick walls, torches on both walls
        Water,        // a flooded floor with a slow sheen, a waterline, lanterns
        Hieroglyphs,  // sandstone with painted bands of glyphs, pillars, torches
        Bones,        // skulls in wall niches, bone lintels, candles
        Crystals,     // clusters of glowing crystals giving a cold light
        Braziers,     // braziers on the floor, glowing seams in the flagstones
    };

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
    Dressing dressing = Dressing::Torches;
    // The dressing's own colour: glyph paint, bone, crystal or ember glow.
    Rgba AccentColor{0.5f, 0.5f, 0.5f, 1.0f};
};

}  // namespace Korvane::Cryptsum
