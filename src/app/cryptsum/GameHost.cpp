#include "app/cryptsum/GameHost.h"

#include "app/cryptsum/WindowDirector.h"

#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "content/AssetPaths.h"
#include "content/DataValidator.h"
#include "content/GameData.h"
#include "cryptsum/Version.h"
#include "engine/Application.h"
#include "engine/AudioDevice.h"
#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "platform/desktop/CredentialStoreFactory.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/Logging.h"
#include "platform/desktop/Settings.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/openal/CreateAudioDevice.h"
#include "platform/sdl/SdlApp.h"
#include "records/Player.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "services/ads/AdsManager.h"
#include "services/ads/house/HouseAdCards.h"
#include "services/ads/house/HouseAdvertising.h"
#include "services/audio/AudioCatalog.h"
#include "services/notifications/DesktopNotifications.h"
#include "services/push/NotificationMessagesFirebase.h"
#include "services/push/ServerPushClient.h"

namespace Korvane::Cryptsum {

namespace {

// The machine's hardware name (x86_64, aarch64), the desktop's device model.
std::string MachineName() {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string("unknown");
}

constexpr double kHeadlessStep = 1.0 / 60.0;

int RunHeadless(engine::Engine& engine, int frames) {
    for (int i = 0; (frames <= 0 || i < frames) && !engine.quitRequested(); ++i) {
        engine.Step(kHeadlessStep);
    }
    return 0;
}

// The app account the game uses on its embedded server: taken from the settings
// when present, otherwise created once with a random password that is kept in
// the protected credential storage, so later runs sign in with the same account.
void EnsureEmbeddedAccount(platform::desktop::Settings& settings,
                           engine::CredentialStore& credentials) {
    if (settings.AppUsername.empty()) settings.AppUsername = "cryptsum-game";
    if (!settings.AppPassword.empty()) return;
    constexpr const char* kKey = "embeddedServerPassword";
    if (auto stored = credentials.Get(kKey); stored && !stored->empty()) {
        settings.AppPassword = *stored;
        return;
    }
    unsigned char secret[24];
    randombytes_buf(secret, sizeof secret);
    char hex[sizeof secret * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, secret, sizeof secret);
    settings.AppPassword = hex;
    credentials.Set(kKey, settings.AppPassword);
}

// Starts the in-process game server when no server address is configured and
// points the settings at it. On failure the game goes on offline.
void StartEmbeddedServerIfNeeded(Server::EmbeddedServer& server,
                                 platform::desktop::Settings& settings,
                                 const platform::desktop::DataFolder& folder,
                                 engine::CredentialStore& credentials) {
    if (!settings.baseAPIURL.empty()) return;
    if (!folder.Ok() || sodium_init() < 0) {
        spdlog::warn("no embedded game server: the data folder is not usable; playing offline");
        return;
    }
    EnsureEmbeddedAccount(settings, credentials);
    auto result = server.Start(folder.File("server.sqlite3").string(), settings.AppUsername,
                               settings.AppPassword);
    if (!result.ok) {
        spdlog::warn("the embedded game server did not start ({}); playing offline", result.error);
        return;
    }
    settings.baseAPIURL = server.ApiBaseUrl();
    spdlog::info("embedded game server on loopback port {}", result.port);
}

}  // namespace

int GameHost::Run(const Options& options) {
    using namespace platform::desktop;

    if (options.validateData) {
        int result = DataValidator::Run(AssetPaths::AssetsDirectory(), std::cout);
        AudioCatalog catalog;
        auto audio = AudioCatalog::Load(AssetPaths::AssetsDirectory(), catalog);
        if (!audio.ok) {
            std::cout << audio.error << "\n";
            result = 1;
        } else {
            std::cout << "sound and music indexes are valid: " << catalog.sounds.size()
                      << " sound(s), " << catalog.music.size() << " track(s)\n";
        }
        auto houseAds = HouseAdCards::Load(AssetPaths::AssetsDirectory());
        for (const auto& problem : houseAds.problems) std::cout << problem << "\n";
        if (!houseAds.Ok()) result = 1;
        std::cout << "house adverts: " << houseAds.cards.size() << " card(s)\n";
        return result;
    }

    DataFolder folder = DataFolder::Open(options.dataDir);
    if (folder.Ok()) {
        Logging::Setup(folder.File(Logging::kFileName));
    } else {
        spdlog::error("no usable data folder ({}); nothing will be saved", folder.Error());
    }
    const std::filesystem::path settingsFile = Settings::ResolveFile(options.settingsFile, folder);
    Settings settings = Settings::Load(settingsFile);
    if (!settings.assets.empty() && std::getenv("CRYPTSUM_ASSETS") == nullptr) {
        setenv("CRYPTSUM_ASSETS", settings.assets.c_str(), 1);
    }

    // The authored data is loaded once for the whole run; a broken set stops the
    // game here with every problem named, rather than failing later in play.
    std::vector<DataProblem> problems;
    if (!GameData::LoadShared(AssetPaths::AssetsDirectory(), &problems)) {
        std::cerr << "cryptsum: the game's data assets have problems:\n";
        for (const auto& problem : problems) std::cerr << "  " << problem.ToString() << "\n";
        return 1;
    }

    SqlitePreferenceStore preferences(folder.File(SqlitePreferenceStore::kFileName));
    std::unique_ptr<engine::CredentialStore> credentials = CredentialStoreFactory::Create(folder);

    Server::EmbeddedServer embeddedServer;
    StartEmbeddedServerIfNeeded(embeddedServer, settings, folder, *credentials);

    Selvo::PlayerController::UseStores(preferences, *credentials);

    GameConfig config;
    config.baseAPIURL = settings.baseAPIURL;
    config.appUsername = settings.AppUsername;
    config.appPassword = settings.AppPassword;
    config.webHost = settings.webHost;
    config.requestTimeout = settings.requestTimeout;
    if (settings.shareMessage) config.shareMessage = *settings.shareMessage;
    config.applicationVersion = std::string(kVersion);
    config.mixer = engine::AudioMixer::CreateDefault();
    auto catalog = std::make_shared<AudioCatalog>();
    if (auto loaded = AudioCatalog::Load(AssetPaths::AssetsDirectory(), *catalog); loaded.ok) {
        config.audioCatalog = catalog;
    } else {
        spdlog::error("no sound or music: {}", loaded.error);
    }

    // The push client receives from the game server on its own thread and
    // connection; its token reaches the run logs through the push component.
    // Kept past the engine, and uninstalled (its thread joined) after it.
    ServerPushClient::Options push;
    push.baseAPIURL = settings.baseAPIURL;
    push.appUsername = settings.AppUsername;
    push.appPassword = settings.AppPassword;
    push.pollSeconds = settings.pushPollSeconds;
    push.requestTimeoutSeconds = settings.requestTimeout > 0 ? settings.requestTimeout : 30;
    if (folder.Ok()) push.stateFile = folder.File("push-device.json");
    PushMessaging::SetCurrent(std::make_shared<ServerPushClient>(push));
    struct PushInstalled {
        ~PushInstalled() {
            Player::PushTokenSource = nullptr;
            PushMessaging::SetCurrent(nullptr);
        }
    } pushInstalled;
    Player::PushTokenSource = [] { return NotificationMessagesFirebase::UserToken.Get(); };

    // The desktop's notification service, kept past the engine so that reminders
    // still pending when the game ends are handed to the user's session.
    DesktopNotificationsInstalled desktopNotifications;
    // Adverts after a lost battle are the game's own cards; switched off, the
    // provider is never started and scenes change at once. The autoplay bot
    // leaves its runs through the end panel and closes no advert: none for it.
    const bool autoplay = !options.autoplayLevel.empty() || options.autoplayEvent > 0;
    AdsManager::UseSettings(settings.appKey, settings.adUnitId);
    HouseAdvertisingInstalled houseAdverts(settings.adverts && !autoplay,
                                           AssetPaths::AssetsDirectory());
    engine::Engine engine;
    engine::Application::SetInfo(config.applicationVersion, "Linux", MachineName());
    Scenes::RegisterAll(config);
    if (!WindowDirector::IsKnownScene(options.scene)) {
        std::cerr << "cryptsum: there is no scene named \"" << options.scene << "\"\n";
        return 1;
    }
    engine::SceneManager::LoadScene(Scenes::kFirstScene);
    engine.FlushSceneLoad();
    engine::GameObject::Create("NotificationMessagesFirebase")
        ->AddComponent<NotificationMessagesFirebase>();

    if (!options.autoplayLevel.empty() || options.autoplayEvent > 0) {
        Autoplay::AutoplayOptions autoplay;
        autoplay.level = options.autoplayLevel;
        autoplay.eventId = options.autoplayEvent;
        autoplay.eventCode = options.eventCode;
        autoplay.digitDelay = options.digitDelay;
        autoplay.errorRate = options.errorRate;
        autoplay.gameSeed = options.seed;
        autoplay.survivalSeconds = options.survivalSeconds;
        return Autoplay::Run(engine, autoplay, std::cout);
    }

    if (options.headless) {
        spdlog::info("running headless{}",
                     options.frames > 0 ? fmt::format(" for {} frames", options.frames) : "");
        return RunHeadless(engine, options.frames);
    }

    // Sound only for the windowed game; headless runs keep the engine's silent device.
    engine::AudioDevice::SetCurrent(
        platform::openal::CreateAudioDevice(AssetPaths::AssetsDirectory()));

    WindowDirector::Options direction;
    direction.launch = options.launch;
    direction.scene = options.scene;
    direction.demo = options.demo;
    direction.afterSeconds = options.afterSeconds;
    direction.screenshotPath = options.afterSeconds > 0.0 ? options.screenshot : std::string();
    direction.digitDelay = options.digitDelay;
    direction.errorRate = options.errorRate;
    direction.seed = options.seed == 0 ? 1 : options.seed;
    WindowDirector director(engine, direction);

    platform::sdl::SdlApp window;
    platform::sdl::SdlApp::Options windowOptions;
    windowOptions.maxFrames = options.frames;
    // With --after the director saves the picture; otherwise the last of --frames.
    if (options.afterSeconds <= 0.0) windowOptions.screenshotPath = options.screenshot;
    if (!window.Open(windowOptions)) {
        std::cerr << "cryptsum: no window could be opened (is a display available?).\n"
                     "Run without a window:  cryptsum --headless --frames 600\n";
        return 2;
    }
    const int result = window.Run(engine);
    return result != 0 ? result : director.exitCode();
}

}  // namespace Korvane::Cryptsum
