// Draws the house advert as a player meets it: the first Adventure level is
// started from the menu with no server, lost, and its game-over panel's Menu
// button pressed; the card that comes up is saved to PNGs at its countdown and
// once it may be closed. The card shown is the N-th of the shipped ones;
// PREVIEW_LARGE_TEXT=1 draws it with the player's large text.
//   house_ad_preview <out-prefix> [width height [card]]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/LevelManager.h"
#include "platform/sdl/SceneRenderer.h"
#include "questions/GameRandom.h"
#include "records/AppController.h"
#include "services/ads/house/HouseAdOverlay.h"
#include "services/ads/house/HouseAdvertising.h"
#include "support/OfflineGame.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

using namespace Korvane::Cryptsum;

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "house-ad";
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    const int card = argc > 4 ? std::atoi(argv[4]) : 0;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) return 1;
    if (!GameData::LoadShared(AssetPaths::AssetsDirectory())) {
        std::fprintf(stderr, "the data assets did not load\n");
        return 1;
    }
    auto house = HouseAdvertising::FromAssets(AssetPaths::AssetsDirectory());
    if (house->deck().cards.empty()) {
        std::fprintf(stderr, "no house advert\n");
        return 1;
    }
    // Each load takes the next card: loads before the battle's own pick the one asked for.
    house->Init("", "");
    for (int i = 0; i < card; ++i) house->CreateInterstitial("preview")->LoadAd();
    Advertising::SetCurrent(house);

    int status = 0;
    {
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        if (const char* large = std::getenv("PREVIEW_LARGE_TEXT"); large && *large == '1')
            Korvane::Selvo::PlayerController::Set("LargeText", "ON");
        Korvane::Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        GameRandom::Seed(7);

        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        engine::testing::UiHarness ui(harness);
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });
        engine::testing::BootWithoutServer(harness);
        harness.StepFrames(60);

        const auto save = [&](const char* what) {
            const std::string path = prefix + "-" + what + ".png";
            IMG_SavePNG(surface, path.c_str());
            std::printf("%s\n", path.c_str());
        };
        LevelSettingsData* level = GameData::Shared()->FindLevel("Adventure_1");
        engine::Button* menu = nullptr;
        if (level && LevelManager::Instance() && LevelManager::Instance()->LoadLevel(level, 0) &&
            harness.StepUntil([] { return GameManager::GameStarted; }, 1200)) {
            harness.StepSeconds(4.0);
            GameManager::Instance()->GameOver();
            harness.StepSeconds(2.0);
            save("0-game-over");
            engine::Transform* found =
                GameManager::Instance()->gameOverPanel->transform()->Find("Menu");
            menu = found ? found->GetComponent<engine::Button>() : nullptr;
        }
        if (!menu || !ui.ClickButton(*menu) || !engine::FindObjectOfType<HouseAdOverlay>()) {
            std::fprintf(stderr, "no advert came up after the game over\n");
            status = 1;
        } else {
            harness.StepSeconds(0.5);
            save("1-countdown");
            harness.StepSeconds(2.7);
            save("2-closable");
        }
    }
    Advertising::SetCurrent(nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return status;
}
