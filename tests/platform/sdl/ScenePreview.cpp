// Draws the game's own scenes (the main menu, then the first Adventure level played
// by the bot) at a fixed time step on a software renderer over a surface, and saves
// a picture at set frames. With no server (every request is refused at once, on the
// main loop) and seeded draws, two runs of the same build give the same pixels, so
// pictures taken before and after a change that should not alter the screen can be
// compared byte for byte. With a scene name, draws that scene instead of the
// level, opened from the menu as a player would, at a few moments after it opens.
// With PREVIEW_DIRECT=1 the pixels are written directly, as in the game's
// software window (smooth edges included), instead of through SDL's drawing.
//   scene_preview <out-prefix> [width height [scene]]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/BattleBot.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/util/UtilityController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "levels/LevelManager.h"
#include "levels/MenuTabs.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpanFill.h"
#include "questions/GameRandom.h"
#include "records/AppController.h"
#include "scenes/Scenes.h"
#include "support/OfflineGame.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "scene-preview";
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    const std::string only = argc > 4 ? argv[4] : "";

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) return 1;
    const char* direct = std::getenv("PREVIEW_DIRECT");
    if (direct && std::string(direct) == "1") platform::sdl::SetDirectTarget(renderer, surface);
    if (!GameData::LoadShared(AssetPaths::AssetsDirectory())) {
        std::fprintf(stderr, "the data assets did not load\n");
        return 1;
    }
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
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });

        engine::testing::BootWithoutServer(harness);

        int shot = 0;
        const auto save = [&](const char* what) {
            const std::string path = prefix + "-" + std::to_string(shot++) + "-" + what + ".png";
            IMG_SavePNG(surface, path.c_str());
            std::printf("%s\n", path.c_str());
        };
        harness.StepFrames(30);
        save("menu");
        harness.StepFrames(150);
        save("menu");

        // PREVIEW_LEVEL=NAME: play that level instead of the first Adventure level.
        const char* levelName = std::getenv("PREVIEW_LEVEL");
        LevelSettingsData* level =
            GameData::Shared()->FindLevel(levelName ? levelName : "Adventure_1");
        if (!only.empty()) {
            // PREVIEW_TAB=N: the menu opens on its Nth tab (0 = Adventure).
            if (const char* tab = std::getenv("PREVIEW_TAB")) MenuTabs::selected = std::atoi(tab);
            engine::SceneManager::LoadScene(only);
            harness.StepFrames(2);
            if (engine::SceneManager::GetActiveScene().name() != only) {
                std::fprintf(stderr, "no scene named %s\n", only.c_str());
                status = 1;
            } else {
                for (int frames : {10, 50, 120}) {
                    harness.StepFrames(frames);
                    save(only.c_str());
                }
                // PREVIEW_KEYS=N: the keyboard's focus ring after N presses of Tab.
                if (const char* keys = std::getenv("PREVIEW_KEYS")) {
                    for (int i = 0; i < std::atoi(keys); ++i) {
                        harness.engine().input().QueueKeyPress(engine::KeyCode::Tab);
                        harness.StepFrames(1);
                    }
                    harness.StepFrames(5);
                    save((only + "-focus").c_str());
                }
                // PREVIEW_SCROLL=F: every list scrolled to the fraction F from its
                // bottom (0) to its top (1), once more.
                if (const char* scroll = std::getenv("PREVIEW_SCROLL")) {
                    for (engine::ScrollRect* list : engine::FindObjectsOfType<engine::ScrollRect>())
                        list->setNormalizedPosition({0.0f, float(std::atof(scroll))});
                    harness.StepFrames(5);
                    save((only + "-scrolled").c_str());
                }
            }
        } else if (!level || !LevelManager::Instance() ||
                   !LevelManager::Instance()->LoadLevel(level, 0)) {
            std::fprintf(stderr, "the first level did not start\n");
            status = 1;
        } else {
            harness.StepFrames(20);
            save("countdown");
            harness.StepUntil([] { return GameManager::GameStarted; }, 1200);
            BattleBot::Options options;
            options.digitDelay = 0.4;
            options.errorRate = 0.2;
            BattleBot bot(harness.driver(), options);
            // PREVIEW_WAIT=S: S seconds of play (the bot's, or none with
            // PREVIEW_KEYS) before the first picture.
            if (const char* wait = std::getenv("PREVIEW_WAIT")) {
                if (std::getenv("PREVIEW_KEYS"))
                    harness.StepSeconds(std::atof(wait));
                else
                    bot.Play(std::atof(wait));
            }
            for (int i = 0; i < 6; ++i) {
                // PREVIEW_KEYS=1: no bot; the keyboard's target cursor steps over the
                // monsters and picks every other one.
                if (std::getenv("PREVIEW_KEYS")) {
                    harness.StepSeconds(1.5);
                    harness.engine().input().QueueKeyPress(engine::KeyCode::Tab);
                    if (i % 2 == 1) harness.engine().input().QueueKeyPress(engine::KeyCode::Space);
                    harness.StepFrames(1);
                } else {
                    bot.Play(2.0);
                }
                save("battle");
                if (GameManager::IsGameOver) break;
            }
            // PREVIEW_END=1: play the room to its end and show its end panel.
            // Won rooms go on to the next one, so the level's last panel shows too.
            for (int room = 0; room < 4 && std::getenv("PREVIEW_END"); ++room) {
                while (!BattleSetup::Outcome().finished && harness.driver().secondsStepped() < 900)
                    bot.Play(5.0);
                for (int frames : {150, 150}) {
                    harness.StepFrames(frames);
                    save("end");
                }
                LevelManager* levels = LevelManager::Instance();
                if (!BattleSetup::Outcome().won || !levels || levels->IsLevelOver()) break;
                levels->NextRoom();
                harness.StepFrames(2);
                harness.StepUntil([] { return GameManager::GameStarted; }, 1200);
            }
        }
    }
    platform::sdl::SetDirectTarget(renderer, nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return status;
}
