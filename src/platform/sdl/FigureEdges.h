#pragma once

#include <cstddef>
#include <vector>

#include "platform/sdl/MonsterFigure.h"

namespace platform::sdl {

// Marks the outer edges of a figure's triangle fans to be drawn smooth:
// triangles from `from` on are fans (centre, a, b) of convex pieces, each
// edge a-b on its piece's outline, and each is marked so that the renderer
// fades that edge out over a pixel (see FillShadedTriangles). The edges
// between a fan's own triangles stay hard, so the fan shows no seams; an
// opaque piece is needed (a translucent one keeps hard edges).
void SmoothFanEdges(std::vector<FigureTriangle>& triangles, size_t from);

}  // namespace platform::sdl
