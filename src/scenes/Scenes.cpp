#include "scenes/Scenes.h"

#include "engine/AudioDevice.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "framework/web/WebController.h"
#include "levels/LevelManager.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "scenes/GameScene.h"
#include "scenes/MenuStyle.h"
#include "scenes/RoomMenuScene.h"
#include "services/Loading.h"
#include "services/audio/AudioCatalog.h"

namespace Korvane::Cryptsum {

namespace {

// Moves from the first scene to the main menu once the long-lived objects of
// the first scene are awake.
class BootSequence : public engine::Behaviour {
  public:
    void Start() override { engine::SceneManager::LoadScene(Scenes::kRoomMenu); }
};

// Silences every sound while the application is paused (minimised, in the
// background) and lets it go on when the application comes back.
class AppPauseAudio : public engine::Behaviour {
  protected:
    void OnApplicationPause(bool paused) override {
        engine::AudioDevice::Current().PauseAll(paused);
    }
};

// Esc (or the back key) leaves the game from the menu.
class QuitOnEscape : public engine::Behaviour {
  public:
    void Update() override {
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Engine::Get().RequestQuit();
    }
};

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

    controllers->AddComponent<AppPauseAudio>();

    // The run in progress; on an object of its own, since a second manager removes
    // its whole object.
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();

    if (config.audioCatalog) {
        config.audioCatalog->AddAudioManager(*engine::GameObject::Create("AudioManager"),
                                             config.mixer);
    }

    engine::GameObject* boot = engine::GameObject::Create("Boot");
    boot->AddComponent<BootSequence>();
}

engine::Text* AddText(engine::Transform* parent, const std::string& name, const std::string& text,
                      float size, glm::vec2 anchorMin, glm::vec2 anchorMax, engine::Color color) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name, parent);
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors(anchorMin, anchorMax);
    rect->setSizeDelta({0.0f, 0.0f});
    rect->setAnchoredPosition({0.0f, 0.0f});
    auto* label = object->AddComponent<engine::Text>();
    label->setText(text);
    label->setFontSize(size);
    label->setColor(color);
    label->setRaycastTarget(false);
    return label;
}

[[maybe_unused]] void BuildRoomMenu(engine::Scene&) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->setBackgroundColor(MenuStyle::kBackground);
    cameraObject->AddComponent<QuitOnEscape>();

    engine::GameObject* canvasObject = engine::RectTransform::CreateObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();

    engine::GameObject* background =
        engine::RectTransform::CreateObject("Background", canvasObject->transform());
    background->GetComponent<engine::RectTransform>()->Stretch();
    auto* backgroundImage = background->AddComponent<engine::Image>();
    backgroundImage->setColor(MenuStyle::kBackground);
    backgroundImage->setRaycastTarget(false);

    // A band of torchlight behind the title.
    engine::GameObject* band =
        engine::RectTransform::CreateObject("TitleBand", canvasObject->transform());
    auto* bandRect = band->GetComponent<engine::RectTransform>();
    bandRect->setAnchors({0.0f, 0.62f}, {1.0f, 0.80f});
    bandRect->setSizeDelta({0.0f, 0.0f});
    auto* bandImage = band->AddComponent<engine::Image>();
    bandImage->setColor(MenuStyle::kBand);
    bandImage->setRaycastTarget(false);

    AddText(canvasObject->transform(), "Title", "<b>CRYPTSUM</b>", 150.0f, {0.0f, 0.66f},
            {1.0f, 0.76f}, MenuStyle::kTitle);
    AddText(canvasObject->transform(), "Tagline", "Answer fast. The corridor is long.", 48.0f,
            {0.0f, 0.56f}, {1.0f, 0.61f}, MenuStyle::kText);
    AddText(canvasObject->transform(), "Footer", "Type digits to answer  \xC2\xB7  Esc to quit",
            36.0f, {0.0f, 0.04f}, {1.0f, 0.08f}, MenuStyle::kMuted);
}

}  // namespace

void Scenes::RegisterAll(const GameConfig& config) {
    engine::SceneManager::Register(kFirstScene, [config](engine::Scene&) { BuildBoot(config); });
    engine::SceneManager::Register(kRoomMenu, RoomMenuScene::Build);
    engine::SceneManager::Register(GameScene::kName, GameScene::Build);
}

}  // namespace Korvane::Cryptsum
