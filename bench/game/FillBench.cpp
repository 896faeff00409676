// The interface's rectangle fills on the software renderer: SDL's own
// SDL_RenderFillRectF against the direct fill of platform/sdl/SpanFill, which
// writes the same pixels straight into the window's surface. Opaque and
// blended, for a full-window veil and for a card-sized panel; and a rounded
// card with hard edges against the same card with smooth ones.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "platform/sdl/SpanFill.h"
#include "platform/sdl/SpriteShape.h"

namespace {

// Owns a 450 by 800 surface and the software renderer that draws into it. While it lives, the pair
// is registered with SetDirectTarget, which is how the direct fills find the surface when given
// only the renderer.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Target() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_XRGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        platform::sdl::SetDirectTarget(renderer, surface);
    }
    ~Target() {
        // The registration goes first, while both pointers are still valid, and the renderer goes
        // before the surface it draws into.
        platform::sdl::SetDirectTarget(renderer, nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

const SDL_FRect kWindow{0.0f, 0.0f, 450.0f, 800.0f};
// The edges fall between whole pixels: x runs from 30.5 to 420.5 and y from 200.25 to 290.75.
const SDL_FRect kCard{30.5f, 200.25f, 390.0f, 90.5f};

void Fill(benchmark::State& state, bool direct, SDL_FRect rect, Uint8 alpha) {
    Target target;
    const SDL_Color colour{20, 24, 34, alpha};
    // At alpha 255 the colour simply replaces the pixel, so no blending is asked for; at 200 each
    // pixel is mixed with what is already there.
    const SDL_BlendMode mode = alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    for (auto _ : state) {
        if (direct) {
            platform::sdl::FillRect(target.renderer, rect, colour, mode);
        } else {
            SDL_SetRenderDrawBlendMode(target.renderer, mode);
            SDL_SetRenderDrawColor(target.renderer, colour.r, colour.g, colour.b, colour.a);
            SDL_RenderFillRectF(target.renderer, &rect);
            // SDL may queue draw commands. Without the flush the loop could time the queuing and
            // leave out the writing of the pixels.
            SDL_RenderFlush(target.renderer);
        }
        benchmark::ClobberMemory();
    }
}

void BM_SdlVeil(benchmark::State& s) {
    Fill(s, false, kWindow, 200);
}
void BM_DirectVeil(benchmark::State& s) {
    Fill(s, true, kWindow, 200);
}
void BM_SdlOpaqueWindow(benchmark::State& s) {
    Fill(s, false, kWindow, 255);
}
void BM_DirectOpaqueWindow(benchmark::State& s) {
    Fill(s, true, kWindow, 255);
}
void BM_SdlCard(benchmark::State& s) {
    Fill(s, false, kCard, 200);
}
void BM_DirectCard(benchmark::State& s) {
    Fill(s, true, kCard, 200);
}

// The card as a rounded panel (corner radius 24), opaque.
void RoundedCard(benchmark::State& state, bool smooth) {
    Target target;
    std::vector<glm::vec2> local;
    // The outline is built once, before timing, so the loop measures only the filling.
    platform::sdl::Outline(platform::sdl::ShapeKind::Rounded, kCard.w, kCard.h, 24.0f, local);
    std::vector<SDL_FPoint> outline;
    // Outline's points are relative to the card's corner: a local point (0, 24) becomes (30.5,
    // 224.25) in the window.
    for (const glm::vec2& p : local) outline.push_back({kCard.x + p.x, kCard.y + p.y});
    // Declared outside the loop so that the same vector serves each iteration.
    std::vector<SDL_FRect> rows;
    const SDL_Color colour{20, 24, 34, 255};
    for (auto _ : state) {
        if (smooth) {
            platform::sdl::FillConvexSmooth(target.renderer, outline.data(), int(outline.size()),
                                            nullptr, 0, colour, rows);
        } else {
            platform::sdl::FillConvexSpans(target.renderer, outline.data(), int(outline.size()),
                                           colour, rows);
        }
        benchmark::ClobberMemory();
    }
}
void BM_HardRoundedCard(benchmark::State& s) {
    RoundedCard(s, false);
}
void BM_SmoothRoundedCard(benchmark::State& s) {
    RoundedCard(s, true);
}

BENCHMARK(BM_SdlVeil);
BENCHMARK(BM_DirectVeil);
BENCHMARK(BM_SdlOpaqueWindow);
BENCHMARK(BM_DirectOpaqueWindow);
BENCHMARK(BM_SdlCard);
BENCHMARK(BM_DirectCard);
BENCHMARK(BM_HardRoundedCard);
BENCHMARK(BM_SmoothRoundedCard);

}  // namespace

BENCHMARK_MAIN();
