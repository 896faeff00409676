// Draws the demo scene with the game's renderer on a software renderer over a
// surface (no window) and writes a PNG, then times frames: a tool for looking
// at the renderer and measuring it, not a test.
//   render_preview [out.png] [width height] [monsters] [frames]
#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "DemoScene.h"
#include "engine/Canvas.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sdl/WorldRenderer.h"
#include "support/SceneHarness.h"

// Counts the program's C++ allocations, to see what a steady frame allocates
// (not under the address sanitizer, which replaces these itself).
static std::atomic<long> allocations{0};

#if !defined(__SANITIZE_ADDRESS__)
// A zero size becomes 1, since malloc(0) may return null and null here must mean failure. The
// standard array form forwards to this one, so arrays are counted too.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may pick this sized form when it knows the type, so it must release memory the same
// way as the plain one: both pair with the malloc above.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "render-preview.png";
    // A size counts only when both numbers are given: with a width alone, argc is 3 and the
    // picture stays 450 by 800.
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    const int monsters = argc > 4 ? std::atoi(argv[4]) : 7;
    const int frames = argc > 5 ? std::atoi(argv[5]) : 120;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    {
        // The block ends the scene renderer, then the harness, before the SDL renderer and surface
        // they draw on are destroyed below.
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        harness.Load("Demo", [monsters](engine::Scene& s) {
            platform::sdl::testing::BuildDemoScene(s, monsters);
        });
        harness.StepFrames(20);
        scene.Draw(width, height);
        IMG_SavePNG(surface, out.c_str());
        using Clock = std::chrono::steady_clock;
        double worldMs = 0.0, uiMs = 0.0, totalMs = 0.0;
        long drawAllocations = 0, worldAllocations = 0;
        for (int i = 0; i < frames; ++i) {
            // The step comes before the counter and clock are read, so the engine's own work for
            // the frame is left out of both.
            harness.StepFrames(1);
            const long before = allocations.load();
            const auto t0 = Clock::now();
            SDL_RenderClear(renderer);
            scene.world().Draw(width, height);
            // SDL may queue draw calls; without this flush the world's drawing could be timed as
            // part of the interface.
            SDL_RenderFlush(renderer);
            const auto t1 = Clock::now();
            worldAllocations += allocations.load() - before;
            scene.ui().Draw(width, height);
            SDL_RenderFlush(renderer);
            const auto t2 = Clock::now();
            // Counted from the same start as the world's share, so this total includes it; the
            // interface's part is the difference.
            drawAllocations += allocations.load() - before;
            worldMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            uiMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
            totalMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
        }
        // With no frames asked for, dividing by 1 prints zeros instead of dividing by zero.
        const double n = frames > 0 ? frames : 1;
        // One layout and one canvas list, counted apart from the frames, so they add nothing to
        // the averages.
        const long beforeEngine = allocations.load();
        engine::Canvas::ForceUpdateCanvases();
        (void)engine::Canvas::SortedCanvases();
        std::printf("engine interface layout and canvas list: %ld allocations\n",
                    allocations.load() - beforeEngine);
        std::printf(
            "%s: %dx%d, %d monsters, %zu world triangles, %.2f ms per frame (world %.2f, interface "
            "%.2f), %.1f allocations per drawn frame (world %.1f)\n",
            out.c_str(), width, height, monsters + 5, scene.world().triangleCount(), totalMs / n,
            worldMs / n, uiMs / n, double(drawAllocations) / n, double(worldAllocations) / n);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
