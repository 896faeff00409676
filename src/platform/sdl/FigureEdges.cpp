#include "platform/sdl/FigureEdges.h"

#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

void SmoothFanEdges(std::vector<FigureTriangle>& triangles, size_t from) {
    // The corners' alpha becomes the marking alpha once the renderer turns
    // the colour into bytes.
    constexpr float kMark = float(kSmoothEdgeAlpha) / 255.0f;
    for (size_t i = from; i < triangles.size(); ++i) {
        FigureTriangle& t = triangles[i];
        if (t.color.a >= 1.0f) t.fade = {1.0f, kMark, kMark};
    }
}

}  // namespace platform::sdl
