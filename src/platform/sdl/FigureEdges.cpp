#include "platform/sdl/FigureEdges.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace platform::sdl {

namespace {

using glm::vec2;

// The outward unit normal of a fan triangle's outer edge, away from its centre.
vec2 OuterNormal(const FigureTriangle& t) {
    const vec2 edge = t.p[2] - t.p[1];
    const float len = glm::length(edge);
    if (!(len > 1e-7f)) return vec2(0.0f);
    vec2 n = vec2(edge.y, -edge.x) / len;
    if (glm::dot(n, t.p[1] - t.p[0]) < 0.0f) n = -n;
    return n;
}

// The offset that moves both edges meeting at a corner out by `width`.
vec2 Mitre(vec2 a, vec2 b, float width) {
    if (a == vec2(0.0f)) return b * width;
    if (b == vec2(0.0f)) return a * width;
    return (a + b) * (width / std::max(0.25f, 1.0f + glm::dot(a, b)));
}

}  // namespace

void SmoothFanEdges(std::vector<FigureTriangle>& triangles, size_t from, float width) {
    const size_t end = triangles.size();
    if (!(width > 0.0f) || from >= end) return;
    // A piece's triangles follow one another round its outline, the last
    // closing on the first; one lost to a dissolve leaves its neighbours
    // without a partner on that side.
    size_t start = from;
    while (start < end) {
        size_t stop = start + 1;
        while (stop < end && triangles[stop].p[0] == triangles[start].p[0]) ++stop;
        for (size_t i = start; i < stop; ++i) {
            const FigureTriangle t = triangles[i];
            const size_t before = i > start ? i - 1 : stop - 1;
            const size_t after = i + 1 < stop ? i + 1 : start;
            const vec2 n = OuterNormal(t);
            const vec2 nBefore =
                triangles[before].p[2] == t.p[1] ? OuterNormal(triangles[before]) : vec2(0.0f);
            const vec2 nAfter =
                triangles[after].p[1] == t.p[2] ? OuterNormal(triangles[after]) : vec2(0.0f);
            const vec2 a = t.p[1], b = t.p[2];
            const vec2 aOut = a + Mitre(nBefore, n, width), bOut = b + Mitre(n, nAfter, width);
            FigureTriangle band = t;
            band.p[0] = a, band.p[1] = aOut, band.p[2] = bOut;
            band.fade = {t.fade[1], 0.0f, 0.0f};
            triangles.push_back(band);
            band.p[0] = a, band.p[1] = bOut, band.p[2] = b;
            band.fade = {t.fade[1], 0.0f, t.fade[2]};
            triangles.push_back(band);
        }
        start = stop;
    }
}

}  // namespace platform::sdl
