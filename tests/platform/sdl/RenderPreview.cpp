// Draws the demo scene with the game's renderer on a software renderer over a
// surface (no window) and writes a PNG, then times frames: a tool for looking
// at the renderer and measuring it, not a test.
//   render_preview [out.png] [width height] [monsters] [frames]
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoScene.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sdl/WorldRenderer.h"
#include "support/SceneHarness.h"

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "render-preview.png";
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
        for (int i = 0; i < frames; ++i) {
            harness.StepFrames(1);
            const auto t0 = Clock::now();
            SDL_RenderClear(renderer);
            scene.world().Draw(width, height);
            SDL_RenderFlush(renderer);
            const auto t1 = Clock::now();
            scene.ui().Draw(width, height);
            SDL_RenderFlush(renderer);
            const auto t2 = Clock::now();
            worldMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            uiMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
            totalMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
        }
        const double n = frames > 0 ? frames : 1;
        std::printf(
            "%s: %dx%d, %d monsters, %zu world triangles, %.2f ms per frame (world %.2f, interface "
            "%.2f)\n",
            out.c_str(), width, height, monsters + 5, scene.world().triangleCount(), totalMs / n,
            worldMs / n, uiMs / n);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
