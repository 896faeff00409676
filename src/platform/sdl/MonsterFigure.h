#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/DrawRoles.h"

namespace platform::sdl {

// Everything the figure needs from the scene, already read off the monster's
// renderer, materials and animator by the world renderer.
struct MonsterLook {
    glm::vec4 body{0.80f, 0.74f, 0.60f, 1.0f};  // bandage colour
    glm::vec4 outline{1.0f, 1.0f, 1.0f, 1.0f};
    float outlineWidth = 0.06f;  // figure units (the figure is 2 units tall)
    bool outlineVisible = true;
    glm::vec4 eyes{1.0f, 0.86f, 0.25f, 1.0f};
    bool eyesVisible = true;
    float glow = 0.0f;  // hit glow 0..1
    glm::vec4 glowColor{1.0f, 1.0f, 1.0f, 1.0f};
    float dissolve = 0.0f;  // 0 whole, 1 gone
    glm::vec4 dissolveEdge{1.0f, 0.55f, 0.15f, 1.0f};
    engine::FigurePose pose = engine::FigurePose::Walk;
    float poseTime = 0.0f;   // seconds in the pose
    float walkPhase = 0.0f;  // radians of the walk cycle
    uint32_t seed = 0;       // varies the dissolve pattern and sparks per monster
    // How many pixels a figure unit spans on screen, for round parts drawn
    // with no more straight pieces than keep them round there; 0 draws every
    // part in full.
    float pixelsPerUnit = 0.0f;
    // What kind of monster it is, drawn so that kinds tell apart at a glance:
    // the pattern and shade of its bandages (one of kWrapStyles), loose ends
    // trailing from its arms, and a crown for the strong ones.
    int wraps = 0;
    bool looseEnds = false;
    bool crown = false;
};

// How many bandage patterns the figure knows (MonsterLook::wraps wraps round).
inline constexpr int kWrapStyles = 5;

// One flat triangle of the figure in figure space: x to the figure's right,
// y up from its feet, 2 units tall standing. Emissive triangles (outline, eyes,
// glow, sparks) ignore the scene's light.
struct FigureTriangle {
    glm::vec2 p[3];
    glm::vec4 color;
    bool emissive = false;
    glm::vec3 fade{1.0f};  // each corner's share of the colour's alpha
};

// The same figure as convex pieces, in the triangles' order: each piece is a
// polygon (a fan's outline, a band's four corners, a single triangle) whose
// triangles are `triangles` of the figure from `triangle` on, all of one
// colour and look. Drawn as one polygon a piece fills the pixels of its
// triangles in a fraction of the work (a round part's fan of slices sets up a
// triangle a slice and walks every slice's rows). Only while no triangle is
// dropped or recoloured (a dissolving figure) are pieces and triangles alike.
struct FigurePieces {
    struct Piece {
        uint32_t first = 0, count = 0;  // corners in `points`
        uint32_t triangle = 0, triangles = 0;
        glm::vec4 color{1.0f};
        bool emissive = false;
        bool smooth = false;  // the outline's: opaque, its edge fading out
    };
    std::vector<glm::vec2> points;
    std::vector<Piece> pieces;
};

// Builds the bandaged mummy facing the viewer, back to front (outline first),
// into `out` (cleared first; its capacity is reused from frame to frame), and
// its pieces into `pieces` when given (cleared first).
void BuildMonsterFigure(const MonsterLook& look, std::vector<FigureTriangle>& out,
                        FigurePieces* pieces = nullptr);

// Only the pieces (no triangles: `triangles` stays 0) of a figure that is
// not dissolving, all a figure drawn as pieces needs.
void BuildMonsterPieces(const MonsterLook& look, FigurePieces& pieces);

}  // namespace platform::sdl
