// Plays the real battle scene with the game's bot on a software renderer over a
// surface (no window) and saves a picture every 2 seconds, for looking at what the
// renderer makes of the scene the game builds, and times the frames drawn.
//   game_preview <out-prefix> [width height] [seconds] [bot error rate]
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/BattleBot.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "battle/MonsterDifficulty.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "framework/core/PlayerController.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/WorldRenderer.h"
#include "questions/GameRandom.h"
#include "questions/RoomData.h"
#include "scenes/GameScene.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;

namespace {

MonsterType Kind(std::int32_t life, MonstersData::SumsType type) {
    MonsterType kind;
    kind.MonsterLife = {life};
    kind.MoveSpeedMultiplier = {1.0f};
    kind.SumType = {type};
    kind.SumDifficulty = {MonstersData::SumsLevel::Level2};
    kind.MonsterAbility = {MonstersData::Abilities::None};
    return kind;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "game-preview";
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 24.0;
    const double errorRate = argc > 5 ? std::atof(argv[5]) : 0.2;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) return 1;
    {
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        GameRandom::Seed(7);
        MonsterDifficulty::Shared() = MonsterDifficulty{};
        MonsterDifficulty::Shared().moveSpeed = 0.8f;
        RoomData room;
        room.DelayBetweenMonsterWaves = 1.0f;
        const MonstersData::SumsType types[4] = {
            MonstersData::SumsType::Sum, MonstersData::SumsType::Multiplication,
            MonstersData::SumsType::Exponential, MonstersData::SumsType::Subtraction};
        for (int w = 0; w < 4; ++w) {
            MonsterWave wave;
            wave.DelayBetweenMonsters = 1.2f;
            wave.WaveTotalMonsterDifficulty = 3.0f * 5.5f;
            wave.MaxMonsterDifficulty = 100.0f;
            wave.MonsterTypes = {Kind(1 + w % 3, types[w])};
            room.MonsterWaves.push_back(wave);
        }
        // With the shipped data the scene plays the first level with its scenery
        // and outline colours; without it, the room above.
        if (!GameData::LoadShared(AssetPaths::AssetsDirectory()))
            BattleSetup::Configure(&room, LevelSettingsData::Mode::Adventure, "Preview");

        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        // Draw every frame, as the game does, so effects see their events.
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });
        harness.Load(GameScene::kName, GameScene::Build);
        harness.StepUntil([] { return GameManager::GameStarted; }, 600);
        BattleBot::Options options;
        options.digitDelay = 0.5;
        options.errorRate = errorRate;
        BattleBot bot(harness.driver(), options);
        using Clock = std::chrono::steady_clock;
        int shot = 0, afterEnd = 0;
        for (double t = 0.0; t < seconds; t += 1.0) {
            const auto start = Clock::now();
            bot.Play(1.0);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (static_cast<int>(t) % 2 == 1) {
                const std::string path = prefix + "-" + std::to_string(shot++) + ".png";
                IMG_SavePNG(surface, path.c_str());
                std::printf(
                    "%s at %.0f s: %zu world triangles, %.2f ms per frame (with the game)\n",
                    path.c_str(), t + 1.0, scene.world().triangleCount(), ms / 60.0);
            }
            // Go on a little after the end to see the end panels.
            if (GameManager::IsGameOver && ++afterEnd > 3) break;
        }
        BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
