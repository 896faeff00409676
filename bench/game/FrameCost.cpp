// The CPU work of one frame of the game's own scenes, without a window: the
// engine's step and the drawing on a software renderer over a surface (its
// pixels written directly, as in the window), at a fixed time step with no
// server and seeded draws, so that instruction counts repeat from run to run.
//   frame_cost menu|battle [frames] [--full]
// "menu": the main menu standing still; "battle": the bot playing the first
// Adventure level. --full redraws every frame whole instead of drawing only
// what changed. Prints the CPU milliseconds per frame and how many frames
// changed the picture. Under callgrind only the measured frames are counted:
//   valgrind --tool=callgrind --instr-atstart=no build/bench/game/frame_cost menu 300
#include <SDL.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "battle/BattleBot.h"
#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Object.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/util/UtilityController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "levels/LevelManager.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpanFill.h"
#include "questions/GameRandom.h"
#include "records/AppController.h"
#include "scenes/Scenes.h"
#include "support/OfflineGame.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;

namespace {
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "menu";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    const bool full = argc > 3 && std::strcmp(argv[3], "--full") == 0;
    const int width = 450, height = 800;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer || !GameData::LoadShared(AssetPaths::AssetsDirectory())) return 1;
    platform::sdl::SetDirectTarget(renderer, surface);
    int status = 0;
    {
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        Korvane::Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        GameRandom::Seed(7);
        // Presentation's own draws (the menu's red glow flickering) too.
        Korvane::Selvo::UtilityController::Seed(7);
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        int changed = 0;
        double damaged = 0.0;  // pixels drawn
        harness.engine().onRender().Add([&] {
            if (full) {
                scene.Draw(width, height);
                ++changed;
                damaged += double(width) * height;
            } else {
                const SDL_Rect d = scene.DrawChanges(width, height);
                changed += d.w > 0 && d.h > 0;
                damaged += double(std::max(0, d.w)) * std::max(0, d.h);
            }
        });
        engine::testing::BootWithoutServer(harness);
        harness.StepFrames(180);

        std::unique_ptr<BattleBot> bot;
        if (mode == "battle") {
            LevelSettingsData* level = GameData::Shared()->FindLevel("Adventure_1");
            if (!level || !LevelManager::Instance() ||
                !LevelManager::Instance()->LoadLevel(level, 0)) {
                std::fprintf(stderr, "the first level did not start\n");
                return 1;
            }
            harness.StepUntil([] { return GameManager::GameStarted; }, 1200);
            BattleBot::Options options;
            options.digitDelay = 0.4;
            options.errorRate = 0.2;
            bot = std::make_unique<BattleBot>(harness.driver(), options);
            bot->Play(2.0);
        }
        changed = 0;
        damaged = 0.0;
        const double start = CpuMs();
        CALLGRIND_START_INSTRUMENTATION;
        if (bot) {
            bot->Play(double(frames) / 60.0);
        } else {
            harness.StepFrames(frames);
        }
        CALLGRIND_STOP_INSTRUMENTATION;
        const double spent = CpuMs() - start;
        std::printf(
            "%s%s: %d frames, %.3f ms CPU per frame, %d changed the picture, %.0f%% of its "
            "pixels drawn\n",
            mode.c_str(), full ? " (full redraw)" : "", frames, spent / frames, changed,
            100.0 * damaged / (double(frames) * width * height));
    }
    platform::sdl::SetDirectTarget(renderer, nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return status;
}
