// Draws the main menu and the end panels of a real run on a software renderer
// (no window), for looking at them: the menu's three tabs, then the first
// Adventure level played by the battle bot with its won-room and last-room panels.
//   levels_preview <out-prefix> [width height]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/BattleBot.h"
#include "battle/GameManager.h"
#include "battle/MonsterDifficulty.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "framework/core/PlayerController.h"
#include "levels/GameOverPanel.h"
#include "levels/LevelManager.h"
#include "platform/sdl/SceneRenderer.h"
#include "questions/GameRandom.h"
#include "scenes/GameScene.h"
#include "scenes/RoomMenuScene.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;

// Each picture comes from one software surface: the render hook redraws it as the harness steps,
// and save writes its current content to a PNG. The exit code is 1 when the surface, the renderer
// or the game data cannot be had.
int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "levels-preview";
    // The size counts when both numbers are given; a prefix with a single number still draws at
    // 450 by 800.
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer || !GameData::LoadShared(AssetPaths::AssetsDirectory())) return 1;
    {
        // Set before any scene loads, so the run works on in-memory preferences instead of a
        // player's stored ones.
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        // The fixed seed and the fresh difficulty state make the random draws start from the same
        // point on each run, so two sets of pictures can be compared.
        GameRandom::Seed(7);
        MonsterDifficulty::Shared() = MonsterDifficulty{};
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });
        harness.Register(GameScene::kName, GameScene::Build);
        harness.Register(RoomMenuScene::kName, RoomMenuScene::Build);
        int shot = 0;
        // Two frames are stepped first so that a change made just before the call is drawn. The
        // counter keeps the files in the order taken: with the default prefix the first is
        // levels-preview-0-adventure.png and the won battle's first panel is
        // levels-preview-4-room-won.png.
        auto save = [&](const std::string& what) {
            harness.StepFrames(2);
            const std::string path = prefix + "-" + std::to_string(shot++) + "-" + what + ".png";
            IMG_SavePNG(surface, path.c_str());
            std::printf("%s\n", path.c_str());
        };
        // Runs the handler of the first button with that name directly, with no tap position
        // involved; when no button matches, nothing happens and the next picture shows the
        // unchanged screen.
        auto click = [&](const char* name) {
            for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
                if (b->gameObject()->name() == name) {
                    b->onClick().Invoke();
                    return;
                }
        };
        // Made before the menu loads, because the level is later started through
        // LevelManager::Instance().
        engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        harness.Load(RoomMenuScene::kName);
        save("adventure");
        click(RoomMenuScene::kSurvivalTab);
        save("survival");
        click(RoomMenuScene::kTrainingTab);
        save("training");

        LevelManager::Instance()->LoadLevel(GameData::Shared()->FindLevel("Adventure_1"), 0);
        // The instance is tested first because there may be no battle manager until the battle
        // scene is up.
        harness.StepUntil([] { return GameManager::Instance() && GameManager::GameStarted; }, 600);
        harness.StepSeconds(3.0);
        save("battle");
        BattleBot::Options options;
        options.digitDelay = 0.3;
        // Two passes match the two rooms of the level: the first ends on the panel that leads on,
        // the second on the level's last panel.
        for (int room = 0; room < 2; ++room) {
            BattleBot bot(harness.driver(), options);
            bot.Play(300.0);
            // Kept from the finished room so that the wait below can tell when another manager has
            // taken its place.
            GameManager* manager = GameManager::Instance();
            harness.StepSeconds(4.0);
            save(room == 0 ? "room-won" : "level-won");
            auto* panel = manager->gameWinPanel->GetComponent<GameOverPanel>();
            if (room == 0 && panel) {
                panel->NextRoom();
                // GameStarted is static and may still be true from the room just won, so the old
                // manager has to be gone before that flag says anything about the new room. The
                // old pointer is compared here, not followed.
                harness.StepUntil([manager] { return GameManager::Instance() != manager; }, 60);
                harness.StepUntil([] { return GameManager::GameStarted; }, 600);
            }
        }
    }
    // The block above has ended, so the scene renderer that draws through this one is already
    // destroyed. The surface goes last because the renderer draws into its pixels.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
