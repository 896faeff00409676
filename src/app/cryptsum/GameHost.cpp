#include "app/cryptsum/GameHost.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "content/AssetPaths.h"
#include "content/DataValidator.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "platform/desktop/CredentialStoreFactory.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/Logging.h"
#include "platform/desktop/Settings.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/sdl/SdlApp.h"
#include "scenes/Scenes.h"

namespace Korvane::Cryptsum {

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;

int RunHeadless(engine::Engine& engine, int frames) {
    for (int i = 0; (frames <= 0 || i < frames) && !engine.quitRequested(); ++i) {
        engine.Step(kHeadlessStep);
    }
    return 0;
}

}  // namespace

int GameHost::Run(const Options& options) {
    using namespace platform::desktop;

    if (options.validateData) {
        return DataValidator::Run(AssetPaths::AssetsDirectory(), std::cout);
    }

    DataFolder folder = DataFolder::Open(options.dataDir);
    if (folder.Ok()) {
        Logging::Setup(folder.File(Logging::kFileName));
    } else {
        spdlog::error("no usable data folder ({}); nothing will be saved", folder.Error());
    }
    Settings settings = Settings::Load(Settings::ResolveFile(options.settingsFile, folder));
    if (!settings.assets.empty() && std::getenv("CRYPTSUM_ASSETS") == nullptr) {
        setenv("CRYPTSUM_ASSETS", settings.assets.c_str(), 1);
    }

    SqlitePreferenceStore preferences(folder.File(SqlitePreferenceStore::kFileName));
    std::unique_ptr<engine::CredentialStore> credentials = CredentialStoreFactory::Create(folder);

    engine::Engine engine;
    Scenes::RegisterAll();
    engine::SceneManager::LoadScene(Scenes::kFirstScene);
    engine.FlushSceneLoad();

    if (options.headless) {
        spdlog::info("running headless{}",
                     options.frames > 0 ? fmt::format(" for {} frames", options.frames) : "");
        return RunHeadless(engine, options.frames);
    }

    platform::sdl::SdlApp window;
    platform::sdl::SdlApp::Options windowOptions;
    windowOptions.maxFrames = options.frames;
    windowOptions.screenshotPath = options.screenshot;
    if (!window.Open(windowOptions)) {
        std::cerr << "cryptsum: no window could be opened (is a display available?).\n"
                     "Run without a window:  cryptsum --headless --frames 600\n";
        return 2;
    }
    return window.Run(engine);
}

}  // namespace Korvane::Cryptsum
