// Drawing only the damage gives exactly the full redraw: the game's own scenes
// (the main menu with its tabs switched, then the first Adventure level played
// by the bot: countdown, monsters walking, torches flickering, answers typed,
// hits and effects) are drawn every frame both ways, each onto its own surface,
// and the two pictures are compared pixel for pixel after every frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "battle/BattleBot.h"
#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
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

// One way of drawing: a software renderer over its own surface, its pixels
// written directly as in the window.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::sdl::SceneRenderer> scene;

    Target(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        platform::sdl::SetDirectTarget(renderer, surface);
        scene = std::make_unique<platform::sdl::SceneRenderer>(renderer);
    }
    ~Target() {
        scene.reset();
        platform::sdl::SetDirectTarget(renderer, nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

struct Size {
    int width, height;
};

class DamageTest : public ::testing::TestWithParam<Size> {};

TEST_P(DamageTest, DrawingTheDamageMatchesTheFullRedrawEveryFrame) {
    // Plain names, not a structured binding: clang 14 cannot capture one in a lambda.
    const int width = GetParam().width;
    const int height = GetParam().height;
    ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    Korvane::Selvo::PlayerController::UseMemoryStores();
    Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
    Korvane::Selvo::APIController::ResetClassState();
    AppController::ResetClassState();
    GameRandom::Seed(7);

    engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
    Target full(width, height), damaged(width, height);
    full.scene->InstallTextMeasurer();
    int frames = 0, unchanged = 0, partial = 0, differing = 0;
    // Battle frames that changed, and those that drew under half the picture.
    bool inBattle = false;
    int battleChanged = 0, battleSmall = 0;
    std::string firstDifference;
    harness.engine().onRender().Add([&] {
        full.scene->Draw(width, height);
        const SDL_Rect d = damaged.scene->DrawChanges(width, height);
        ++frames;
        if (d.w <= 0 || d.h <= 0)
            ++unchanged;
        else if (d.w * d.h < width * height)
            ++partial;
        // What was drawn is a few disjoint areas within the damage.
        long drawn = 0;
        for (const SDL_Rect& a : damaged.scene->drawnAreas()) drawn += long(a.w) * a.h;
        if (inBattle && d.w > 0 && d.h > 0) {
            ++battleChanged;
            battleSmall += 2 * drawn < long(width) * height;
        }
        const size_t bytes = size_t(full.surface->pitch) * size_t(height);
        if (std::memcmp(full.surface->pixels, damaged.surface->pixels, bytes) != 0) {
            if (differing++ == 0) firstDifference = "frame " + std::to_string(frames);
        }
    });

    engine::testing::BootWithoutServer(harness);

    // The menu settles, then its tabs are switched (the level list changes
    // under a still header) and switched back.
    harness.StepFrames(90);
    const float tabs = float(height) - float(height) * 0.213f;
    for (float x : {0.5f, 0.8f, 0.2f}) {
        harness.Tap({float(width) * x, tabs});
        harness.StepFrames(40);
    }

    // A still screen: once drawn, its frames draw nothing (the menu never is
    // still: its mummies march).
    engine::SceneManager::LoadScene("Settings");
    harness.StepFrames(60);

    LevelSettingsData* level = GameData::Shared()->FindLevel("Adventure_1");
    ASSERT_TRUE(level && LevelManager::Instance() && LevelManager::Instance()->LoadLevel(level, 0));
    harness.StepUntil([] { return GameManager::GameStarted; }, 1200);
    BattleBot::Options options;
    options.digitDelay = 0.4;
    options.errorRate = 0.2;
    BattleBot bot(harness.driver(), options);
    inBattle = true;
    for (int i = 0; i < 3 && !GameManager::IsGameOver; ++i) bot.Play(2.0);

    EXPECT_EQ(differing, 0) << "first at " << firstDifference << " of " << frames;
    // The comparison meant something: still frames drew nothing, and some
    // frames drew only part of the picture.
    EXPECT_GT(unchanged, 20) << frames << " frames";
    EXPECT_GT(partial, 5) << frames << " frames";
    // Flickering torches and walking monsters redraw their own patches: most
    // battle frames draw less than half the picture (a shake or a flash
    // redraws it all).
    EXPECT_GT(2 * battleSmall, battleChanged) << battleSmall << " of " << battleChanged;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DamageTest, ::testing::Values(Size{450, 800}, Size{800, 450}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
