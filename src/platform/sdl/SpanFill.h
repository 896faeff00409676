#pragma once

#include <SDL.h>

#include <vector>

namespace platform::sdl {

// Fills a convex polygon (window pixels, y down) in one colour, row by row.
// When the renderer draws in software onto a surface registered with
// SetDirectTarget, the rows are written straight into its pixels (flushing the
// renderer's queued work first and keeping to its clip rectangle); otherwise
// they go to the renderer as a stack of one-pixel-high rectangles. `rows` is
// scratch space kept by the caller.
//
// The fills that write a registered surface ask the renderer for its clip
// and flush its queued work first; a caller that keeps track of both (a
// list drawn command after command) gives the clip in force as `known`
// instead, having flushed the renderer itself.
void FillConvexSpans(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     std::vector<SDL_FRect>& rows, const SDL_Rect* known = nullptr);

// FillConvexSpans with smooth edges: a pixel along the outline takes the
// colour in proportion to the share of it the polygon covers (its rows
// sampled four times, its columns exactly), a pixel wholly inside takes
// exactly the colour. A `hole` (holeCount >= 3; a convex polygon inside the
// first, point for point its inner partner, as the inner edge of a ring) is
// left out, its edge smooth too. Written directly on a registered surface; on
// a graphics device as the triangles of SmoothConvexTriangles; elsewhere the
// edges stay hard (FillConvexSpans).
void FillConvexSmooth(SDL_Renderer* renderer, const SDL_FPoint* points, int count,
                      const SDL_FPoint* hole, int holeCount, SDL_Color color,
                      std::vector<SDL_FRect>& rows);

// An opaque convex polygon whose outline fades out over a pixel: a pixel
// takes the colour by clamp(0.5 - d, 0, 1), d being how far its centre lies
// beyond the outline (beyond the farthest of its edges' lines, so corners are
// mitred), opaque from half a pixel inside. Unlike FillConvexSmooth's share
// of each pixel covered, a shape thinner than a pixel stays bold: a far
// figure's outline still shows. Written directly on a registered surface;
// elsewhere as the triangles of FadedFanTriangles.
void FillConvexFaded(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     const SDL_Rect* known = nullptr);

// The same polygon as a fan of slices from its centre marking their outer
// edges smooth (see FillShadedTriangles), appended to `out`: what renderers
// that draw triangles themselves are given (through SmoothEdgeTriangles).
void FadedFanTriangles(const SDL_FPoint* points, int count, SDL_Color color,
                       std::vector<SDL_Vertex>& out);

// A smooth convex fill as triangles for a graphics device: the polygon (less
// the hole) drawn half a pixel in from its outline in the colour, appended to
// `core`, and around it the band a pixel wide across the outline, fading from
// the colour to clear, appended to `band` (to be blended).
void SmoothConvexTriangles(const SDL_FPoint* points, int count, const SDL_FPoint* hole,
                           int holeCount, SDL_Color color, std::vector<SDL_Vertex>& core,
                           std::vector<SDL_Vertex>& band);

// Declares `surface` as the pixels a software `renderer` draws on, so that
// fills can write them directly; null forgets the renderer. Only 32-bit
// surfaces whose colour sits in the low three bytes qualify (false otherwise).
bool SetDirectTarget(SDL_Renderer* renderer, SDL_Surface* surface);

// The surface registered for `renderer`, or null.
SDL_Surface* DirectTarget(SDL_Renderer* renderer);

// Whether `renderer` draws on a graphics device (an accelerated renderer).
bool DrawsOnAGpu(SDL_Renderer* renderer);

// Draws triangles with colours interpolated across each (three vertices per
// triangle, window pixels, y down, texture coordinates ignored) straight into
// the renderer's registered surface, blending where a vertex is translucent;
// false, drawing nothing, when the renderer has no registered surface. A pixel
// belongs to a triangle when its centre lies inside, with the top-left rule
// on shared edges, so neighbouring triangles neither overlap nor leave gaps.
//
// A triangle can mark its edge from the second to the third corner as the
// outline of a convex shape it is a slice of (a fan from a point inside):
// the first corner opaque, the other two at kSmoothEdgeAlpha, all three of
// one colour. It is drawn opaque with that edge smooth: the pixels the edge
// crosses take the colour by the share of them inside it (SmoothEdgeTriangles
// gives the same picture as plain triangles).
bool FillShadedTriangles(SDL_Renderer* renderer, const SDL_Vertex* vertices, int count,
                         const SDL_Rect* known = nullptr);

// The corner alpha that marks a triangle's smooth edge (see FillShadedTriangles).
constexpr Uint8 kSmoothEdgeAlpha = 254;

// How far beyond its corners' bounds a triangle marking a smooth edge can
// touch pixels, at most (its corners move out along its sides from the first).
constexpr float kSmoothEdgeReach = 2.0f;

// Whether the triangle at `v` marks a smooth edge.
inline bool MarksSmoothEdge(const SDL_Vertex* v) {
    const auto Same = [](const SDL_Color& a, const SDL_Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    return v[0].color.a == 255 && v[1].color.a == kSmoothEdgeAlpha &&
           v[2].color.a == kSmoothEdgeAlpha && Same(v[0].color, v[1].color) &&
           Same(v[0].color, v[2].color);
}

// Appends the plain triangles of `count` vertices to `out`, each marking a
// smooth edge replaced by its inside, opaque, shrunk half a pixel from that
// edge and a band a pixel wide across the edge fading from the colour to
// clear, blended (for renderers that draw triangles themselves).
void SmoothEdgeTriangles(const SDL_Vertex* vertices, int count, std::vector<SDL_Vertex>& out);

// SDL_RenderFillRectF with blend mode none or blend, written straight into
// the renderer's registered surface with SDL's own rounding and blending (the
// same pixels), kept to the clip rectangle; false, drawing nothing, without a
// registered surface or for another blend mode.
bool FillRect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_Color color, SDL_BlendMode mode);

// Blends an ARGB8888 `image` (its alpha the coverage, its colour multiplied
// by `tint`, whose alpha scales the whole) into `dst` of the renderer's
// registered surface, scaled to the rectangle by nearest pixel and kept to the
// clip rectangle; false, drawing nothing, without a registered surface.
bool BlendImage(SDL_Renderer* renderer, const SDL_Surface* image, const SDL_FRect& dst,
                SDL_Color tint);

}  // namespace platform::sdl
