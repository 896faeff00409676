#include "scenes/Scenes.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "framework/web/WebController.h"
#include "levels/LevelManager.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "scenes/GameScene.h"
#include "scenes/HowToPlayScene.h"
#include "scenes/ProfileScene.h"
#include "scenes/RoomMenuScene.h"
#include "scenes/ScoreboardScene.h"
#include "scenes/SettingsScene.h"
#include "services/AppPauseAudio.h"
#include "services/BootSequence.h"
#include "services/Loading.h"
#include "services/audio/AudioCatalog.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/IOSNotifications.h"
#include "services/notifications/NotificationsManager.h"
#include "services/settings/PlayerOptions.h"

namespace Korvane::Cryptsum {

namespace {

// The long-lived controllers: each survives every scene load, and a copy made
// by a later load of this scene removes itself at wake-up.
void BuildBoot(const GameConfig& config) {
    engine::GameObject* controllers = engine::GameObject::Create("Controllers");
    controllers->AddComponent<Selvo::PlayerController>();
    controllers->AddComponent<Selvo::SceneController>();

    auto* web = controllers->AddComponent<Selvo::WebController>();
    web->requestTimeout = config.requestTimeout;
    web->baseUrl = config.webHost;
    web->loadingTemplate = Selvo::Loading::MakePrefab();
    web->applicationVersion = config.applicationVersion;

    auto* api = controllers->AddComponent<Selvo::APIController>();
    api->webController = web;
    api->baseAPIURL = config.baseAPIURL;
    api->AppUsername = config.appUsername;
    api->AppPassword = config.appPassword;

    // The profile and the shipped tables with their boards come after the
    // session's controllers, which they wait for.
    controllers->AddComponent<AppController>();
    controllers->AddComponent<Player>();
    controllers->GetComponent<AppController>()->_scoreboardEntry = ScoreboardScene::EntryPrefab();

    controllers->AddComponent<AppPauseAudio>();
    // The player's stored volumes and display choices hold from the start; F11 works anywhere.
    SettingsScene::ApplyStoredChoices(config.mixer.get());
    controllers->AddComponent<FullscreenKey>();

    // Local notifications: asks and registers once; a later copy removes its object.
    engine::GameObject* notifications = engine::GameObject::Create("NotificationsManager");
    auto* notificationsManager = notifications->AddComponent<NotificationsManager>();
    notificationsManager->androidNotifications =
        notifications->AddComponent<AndroidNotifications>();
    notificationsManager->iosNotifications = notifications->AddComponent<IOSNotifications>();

    // The run in progress; on an object of its own, since a second manager removes
    // its whole object.
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();

    if (config.audioCatalog) {
        config.audioCatalog->AddAudioManager(*engine::GameObject::Create("AudioManager"),
                                             config.mixer);
    }

    engine::GameObject* boot = engine::GameObject::Create("Boot");
    boot->AddComponent<BootSequence>()->nextScene = Scenes::kRoomMenu;
}

}  // namespace

void Scenes::RegisterAll(const GameConfig& config) {
    SettingsScene::shareMessage = config.shareMessage;
    engine::SceneManager::Register(kFirstScene, [config](engine::Scene&) { BuildBoot(config); });
    engine::SceneManager::Register(kRoomMenu, RoomMenuScene::Build);
    engine::SceneManager::Register(GameScene::kName, GameScene::Build);
    engine::SceneManager::Register(ProfileScene::kName, ProfileScene::Build);
    engine::SceneManager::Register(SettingsScene::kName,
                                   [config](engine::Scene&) { SettingsScene::Build(config); });
    engine::SceneManager::Register(ScoreboardScene::kName, ScoreboardScene::Build);
    engine::SceneManager::Register(HowToPlayScene::kName, HowToPlayScene::Build);
}

}  // namespace Korvane::Cryptsum
