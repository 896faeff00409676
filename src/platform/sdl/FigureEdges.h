#pragma once

#include <cstddef>
#include <vector>

#include "platform/sdl/MonsterFigure.h"

namespace platform::sdl {

// Smooths the outer edges of a figure drawn as triangle fans: triangles from
// `from` on are fans (centre, a, b) of convex pieces, each edge a-b on its
// piece's outline. Just outside each such edge a band `width` wide (a screen
// pixel, in figure units) is appended, fading from the triangle's colour to
// clear; the bands of a piece's neighbouring edges meet at their shared
// corner's mitre, so they neither overlap nor leave a gap. The edges between a
// fan's own triangles are left alone: they show no seam.
void SmoothFanEdges(std::vector<FigureTriangle>& triangles, size_t from, float width);

}  // namespace platform::sdl
