#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace platform::sdl {

// Which colour a face of a built-in mesh takes from its renderer's material.
enum class SurfaceRole : uint8_t {
    Body,    // the material's "_Color"
    Accent,  // "_AccentColor" when set, else a darker shade of the body
    Dark,    // iron, soot and gaps: the body colour much darker
    Flame,   // unlit, flickering; "_EmissionColor" when set, else warm orange
};

// One flat face of a mesh in its local space: a triangle (count 3) or a convex
// quad (count 4). Quads marked tessellate are cut into cells about a world unit
// wide once placed, so that per-vertex light and fog vary across big floors
// and walls.
struct MeshFace {
    uint8_t count = 4;
    SurfaceRole role = SurfaceRole::Body;
    bool tessellate = true;
    bool twoSided = false;
    // Within a grouped mesh, faces of a higher layer draw over lower ones
    // (details laid flat on a surface); otherwise faces sort by depth.
    uint8_t layer = 0;
    glm::vec3 p[4];
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
};

struct Mesh {
    std::vector<MeshFace> faces;
    // A small object drawn as one unit at its centre's depth (doors, torches),
    // instead of face by face among the rest of the world.
    bool grouped = false;
    // A flame: drawn with a soft halo facing the camera, centred at haloAt
    // (mesh space) and haloSize times the mesh's height scale across.
    bool flameHalo = false;
    glm::vec3 haloAt{0.0f, 0.56f, -0.09f};
    float haloSize = 1.0f;
};

// The built-in meshes the world renderer draws by the mesh name of a
// MeshRenderer (see docs/RENDERING.md for the list and their sizes). Built once
// and shared; unknown names give the cube.
class MeshLibrary {
  public:
    static const Mesh& Get(std::string_view name);
    // True when the name (or an alias) is one of the built-in meshes.
    static bool Has(std::string_view name);
    // True when the name gives the box (the cube, an alias of it, or unknown).
    static bool IsBox(std::string_view name);
};

}  // namespace platform::sdl
