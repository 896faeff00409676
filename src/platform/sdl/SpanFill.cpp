#include "platform/sdl/SpanFill.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

void FillConvexSpans(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     std::vector<SDL_FRect>& rows) {
    if (count < 3 || color.a == 0) return;
    float top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    int viewportH = 0;
    SDL_GetRendererOutputSize(renderer, nullptr, &viewportH);
    const int y0 = std::max(0, int(std::floor(top)));
    const int y1 = std::min(viewportH > 0 ? viewportH - 1 : int(bottom), int(std::ceil(bottom)));
    rows.clear();
    for (int y = y0; y <= y1; ++y) {
        const float sy = float(y) + 0.5f;
        if (sy < top || sy > bottom) continue;
        float left = 1e30f, right = -1e30f;
        for (int i = 0; i < count; ++i) {
            const SDL_FPoint& a = points[i];
            const SDL_FPoint& b = points[(i + 1) % count];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right <= left) continue;
        const float l = std::round(left), r = std::round(right);
        if (r > l) rows.push_back(SDL_FRect{l, float(y), r - l, 1.0f});
    }
    if (rows.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectsF(renderer, rows.data(), static_cast<int>(rows.size()));
}

}  // namespace platform::sdl
