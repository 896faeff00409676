#pragma once

#include <SDL.h>

#include <vector>

namespace platform::sdl {

// Fills a convex polygon (window pixels, y down) in one colour as a stack of
// one-pixel-high rectangles. The software renderer blends rectangles straight
// into the target, while a blended triangle goes through a temporary surface
// the size of its bounding box; for translucent panels and glows this is many
// times faster. `rows` is scratch space kept by the caller.
void FillConvexSpans(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     std::vector<SDL_FRect>& rows);

}  // namespace platform::sdl
