// Draws the profile screen with real data at any window size: a fresh player
// plays the first Survival level against the embedded server, then the profile
// opens; a second picture shows the screen once the server has gone away.
//   profile_preview <out-prefix> [width height]
#include <SDL.h>
#include <SDL_image.h>
#include <sodium.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "platform/sdl/SceneRenderer.h"
#include "records/AppController.h"
#include "records/PlayerPerformance.h"
#include "scenes/GameConfig.h"
#include "scenes/ProfileScene.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "support/SceneHarness.h"

using namespace Korvane::Cryptsum;

namespace {

// Steps frames with real sleeps (the server answers on its own threads) until
// the condition holds or the seconds run out.
template <class Condition>
void StepUntil(engine::testing::SceneHarness& harness, Condition condition, double seconds) {
    // The condition is tested before the first frame, so one that already holds costs no time.
    // Running out of time returns as quietly as success, so the caller has to be able to go on
    // after either.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        harness.StepFrames(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "profile-preview";
    // The size is taken as a pair: with a width alone argc is 3, and the picture falls back to 450
    // by 800.
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    // sodium_init returns 1 when the library is already set up, so just a negative value counts as
    // failure.
    if (sodium_init() < 0 || !GameData::LoadShared(AssetPaths::AssetsDirectory())) return 1;
    // The process id keeps two previews running at once apart. Clearing the folder before the
    // server starts makes the database, and with it the player, start empty.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("cryptsum-profile-preview-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Server::EmbeddedServer server;
    if (!server.Start((folder / "server.sqlite3").string(), "preview", "preview-password").ok)
        return 1;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // SDL answers a null surface with a null renderer, so one check after both calls is enough.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !renderer) return 1;
    // The status outlives the block below. The end of that block destroys the scene and the
    // harness while the renderer they draw with still exists.
    int status = 0;
    {
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        // Drawing goes to the surface in memory, so after a step it holds the latest frame, ready
        // to be saved.
        harness.engine().onRender().Add([&] { scene.Draw(width, height); });

        GameConfig config;
        config.baseAPIURL = server.ApiBaseUrl();
        config.appUsername = "preview";
        config.appPassword = "preview-password";
        config.requestTimeout = 10;
        Scenes::RegisterAll(config);
        harness.Load(Scenes::kFirstScene);

        Autoplay::AutoplayOptions options;
        options.level = "Survival_1";
        options.digitDelay = 0.3;
        options.gameSeed = 3;
        options.survivalSeconds = 60.0;
        std::ostringstream out;
        // A failed run does not end the program: the pictures are still made, and the result
        // becomes the exit code.
        status = Autoplay::Run(harness.engine(), options, out);
        std::printf("%s", out.str().c_str());
        // The autoplay drives the engine at its own screen size.
        harness.engine().setScreenSize({float(width), float(height)});

        const auto save = [&](const char* what) {
            const std::string path = prefix + "-" + what + ".png";
            IMG_SavePNG(surface, path.c_str());
            std::printf("%s\n", path.c_str());
        };
        // Two frames let the scene come up before its list is looked up. Thirty more, half a
        // second of game time, let the cards settle before the picture.
        const auto open = [&](double seconds) {
            engine::SceneManager::LoadScene(ProfileScene::kName);
            harness.StepFrames(2);
            auto* list = engine::FindObjectOfType<PlayerPerformance>();
            StepUntil(
                harness, [list] { return list && list->IsListed(); }, seconds);
            harness.StepFrames(30);
        };
        open(10.0);
        save("profile");
        // The server has to be gone before the screen opens again, so that the new list finds
        // nobody to ask. The wait is short because that list may not finish.
        server.Stop();
        open(4.0);
        save("offline");
    }
    Korvane::Selvo::APIController::ResetClassState();
    AppController::ResetClassState();
    // The renderer goes before the surface it draws to.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    std::filesystem::remove_all(folder);
    return status;
}
