#include "scenes/GameScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "battle/BaseMonster.h"
#include "battle/BattleKeyboard.h"
#include "battle/BattleSetup.h"
#include "battle/Controller.h"
#include "battle/DeactivateSelf.h"
#include "battle/GameManager.h"
#include "battle/GameScreenFeedback.h"
#include "battle/InterfaceKeyboardAnimation.h"
#include "battle/MonsterDifficulty.h"
#include "battle/MonsterSpawner.h"
#include "battle/ParallaxMaterial.h"
#include "battle/ShockwavePool.h"
#include "battle/TimeManager.h"
#include "battle/Tutorial.h"
#include "battle/UILightningVFX.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "battle/VFXChangeMaterialColor.h"
#include "content/GameData.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/BoxCollider.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/LayerMask.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/RenderSettings.h"
#include "engine/SceneManager.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/VisualEffect.h"
#include "questions/SumsTemplate.h"
#include "services/audio/HapticFeedbackManager.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;
using glm::vec2;
using glm::vec3;

// Interface palette of the battle.
constexpr Color kPanelColor{0.06f, 0.05f, 0.08f, 0.92f};
constexpr Color kCardColor{0.12f, 0.11f, 0.15f, 0.97f};
constexpr Color kInsetColor{0.03f, 0.03f, 0.05f, 0.9f};
constexpr Color kKeyColor{0.2f, 0.18f, 0.25f, 1.0f};
constexpr Color kClearKeyColor{0.45f, 0.13f, 0.13f, 1.0f};
constexpr Color kTextColor{0.95f, 0.92f, 0.85f, 1.0f};
constexpr Color kDarkText{0.1f, 0.07f, 0.04f, 1.0f};
constexpr Color kAccent{0.95f, 0.75f, 0.30f, 1.0f};
// Every block of the interface keeps this distance (canvas units) from the screen's
// sides: the header, the question row and the keyboard's keys line up.
constexpr float kMargin = 36.0f;

// The corridor's torches: warm flames and light against the scenery's colder fog.
constexpr Color kTorchFlame{1.0f, 0.62f, 0.25f, 1.0f};
constexpr Color kTorchLight{1.0f, 0.64f, 0.34f, 1.0f};
constexpr float kEndWallZ = 12.1f;     // front face of the wall behind the door
constexpr float kFirstTorchZ = -1.5f;  // the first pair lights the near floor
constexpr float kTorchSpacing = 3.5f;  // pairs at -1.5, 2, 5.5 and 9
// At this density a monster at the spawn point (20.5 from the camera) keeps a fifth of
// its colour through the fog.
constexpr float kMaxFogDensity = 0.08f;

// Shows the colour the screen feedback sets on its (sizeless) tint image on the
// edges of the screen.
class TintFrame : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> source;
    std::vector<engine::Ref<engine::Image>> edges;

  protected:
    void LateUpdate() override {
        if (!source) return;
        for (auto& edge : edges)
            if (edge) edge->setColor(source->color());
    }
};

// Makes a torch's point light flicker: two slow waves and a quick one, each torch
// with its own phase so a row of torches never pulses together.
class TorchFlicker : public engine::Behaviour {
  public:
    engine::Ref<engine::Light> light;
    float baseIntensity = 1.0f;
    float phase = 0.0f;

  protected:
    void Update() override {
        if (!light) return;
        const float t = engine::Time::time() + phase;
        const float wave = 0.07f * std::sin(t * 5.3f) + 0.05f * std::sin(t * 8.9f + 1.3f) +
                           0.03f * std::sin(t * 23.0f + phase * 2.1f);
        light->setIntensity(baseIntensity * (1.0f + wave));
    }
};

// Keeps the keyboard's keys inside their panel whatever the window's shape. The
// keys are laid out for a portrait phone inside one container; when the panel is
// lower or narrower than that layout (a landscape window), the container shrinks,
// so the keys keep their shape and spacing and never spill out of the panel.
class KeyboardFit : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::RectTransform> keys;  // sized for the layout at scale 1

  protected:
    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    void Fit() {
        if (!panel || !keys) return;
        const engine::Rect area = panel->rect();
        const vec2 size = keys->sizeDelta();
        if (size.x <= 0.0f || size.y <= 0.0f) return;
        const float scale = std::min({1.0f, area.width / size.x, area.height / size.y});
        if (scale > 0.0f && scale != keys->localScale().x)
            keys->setLocalScale({scale, scale, 1.0f});
    }
};

engine::RectTransform* MakeRect(engine::Transform* parent, const std::string& name, vec2 anchorMin,
                                vec2 anchorMax, vec2 size = {0.0f, 0.0f},
                                vec2 position = {0.0f, 0.0f}) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name, parent);
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors(anchorMin, anchorMax);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return rect;
}

engine::Image* MakeImage(engine::Transform* parent, const std::string& name, vec2 anchorMin,
                         vec2 anchorMax, Color color, bool raycastTarget, vec2 size = {0.0f, 0.0f},
                         vec2 position = {0.0f, 0.0f}) {
    engine::RectTransform* rect = MakeRect(parent, name, anchorMin, anchorMax, size, position);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->setColor(color);
    image->setRaycastTarget(raycastTarget);
    return image;
}

engine::Text* MakeText(engine::Transform* parent, const std::string& name, const std::string& text,
                       float fontSize, vec2 anchorMin, vec2 anchorMax, Color color = kTextColor,
                       vec2 size = {0.0f, 0.0f}, vec2 position = {0.0f, 0.0f}) {
    engine::RectTransform* rect = MakeRect(parent, name, anchorMin, anchorMax, size, position);
    auto* label = rect->gameObject()->AddComponent<engine::Text>();
    label->setText(text);
    label->setFontSize(fontSize);
    label->setColor(color);
    label->setRaycastTarget(false);
    return label;
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name,
                           const std::string& label, vec2 anchor, vec2 size, vec2 position,
                           Color color, float fontSize, Color labelColor = kTextColor,
                           const std::string& sprite = "ui/rounded:28") {
    engine::Image* image = MakeImage(parent, name, anchor, anchor, color, true, size, position);
    image->setSprite(sprite);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->setTargetGraphic(image);
    MakeText(image->transform(), "Label", "<b>" + label + "</b>", fontSize, {0.0f, 0.0f},
             {1.0f, 1.0f}, labelColor);
    return button;
}

std::shared_ptr<const engine::AnimatorController> MummyAnimations() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddParameter("IsDefeated", engine::AnimatorParameterType::Bool);
    controller->AddState("Walk", 1.0f, true);
    controller->AddState("Knockback", 0.4f, false);
    controller->AddState("Attack", 0.8f, false);
    controller->AddState("Victory", 1.2f, true);
    controller->AddState("Defeated", 1.0f, false);
    controller->AddTriggerTransition("", "Knockback", "Knockback");
    controller->AddTriggerTransition("", "Walk", "Walk");
    controller->AddTriggerTransition("", "Attack", "Attack");
    controller->AddTriggerTransition("", "Victory", "Victory");
    controller->AddTransition({"Knockback", "Walk", {}, 0.4f});
    controller->AddTransition({"", "Defeated", {{"IsDefeated", engine::ConditionMode::If}}});
    return controller;
}

std::shared_ptr<const engine::AnimatorController> TwoStateAnimations(const std::string& idle,
                                                                     const std::string& active,
                                                                     const std::string& trigger) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState(idle, 1.0f, true);
    controller->AddState(active, 1.0f, false);
    controller->AddTriggerTransition("", active, trigger);
    return controller;
}

// The mummy: body and outline materials, animations, a pick box, glowing eyes and
// the dissolve particles. Built fresh for every pooled object.
engine::Prefab MummyPrefab(const OutlineColorsData* colours) {
    auto animations = MummyAnimations();
    auto dissolve = std::make_shared<engine::Material>("Dissolve", "MummyDissolve");
    dissolve->SetColor("_Color", Color(0.85f, 0.8f, 0.65f, 1.0f));
    dissolve->SetFloat("DissolveAmount", 0.0f);
    return engine::Prefab{
        "Mummy", [animations, dissolve, colours](engine::GameObject& root) {
            root.setLayer(BaseMonster::kMonsterLayer);
            auto bodyMaterial = std::make_shared<engine::Material>("Standard", "MummyBody");
            bodyMaterial->SetColor("_Color", Color(0.85f, 0.8f, 0.65f, 1.0f));
            bodyMaterial->SetColor("_EmissionColor", Color(1.0f, 1.0f, 1.0f, 1.0f));
            auto outline = std::make_shared<engine::Material>("Outline", "MummyOutline");
            outline->SetFloat("NewAlphaClip", 0.5f);

            auto* animator = root.AddComponent<engine::Animator>();
            animator->setController(animations);
            auto* mesh = root.AddComponent<engine::SkinnedMeshRenderer>();
            mesh->setMesh("Mummy");
            mesh->setSharedMaterials({bodyMaterial, outline});
            // The pick box: 1.2 units wide and 2 tall, at least 48 pixels across on
            // the default window even at the spawn point.
            auto* box = root.AddComponent<engine::BoxCollider>();
            box->setCenter({0.0f, 1.0f, 0.0f});
            box->setSize({1.2f, 2.0f, 0.8f});

            engine::GameObject* eyes = engine::GameObject::Create("Eyes", root.transform());
            eyes->transform()->setLocalPosition({0.0f, 1.65f, -0.3f});
            eyes->transform()->setLocalScale({0.35f, 0.08f, 0.05f});
            auto* eyesMesh = eyes->AddComponent<engine::MeshRenderer>();
            eyesMesh->setMesh("Cube");
            eyesMesh->setRole(engine::RenderRole::MonsterEyes);
            auto glow = std::make_shared<engine::Material>("Unlit", "MummyEyes");
            glow->SetColor("_Color", Color(1.0f, 0.85f, 0.2f, 1.0f));
            eyesMesh->setSharedMaterial(glow);

            engine::GameObject* particles =
                engine::GameObject::Create("DissolveParticles", root.transform());
            particles->transform()->setLocalPosition({0.0f, 1.0f, 0.0f});
            auto* effect = particles->AddComponent<engine::VisualEffect>();
            effect->setAsset("MummyDissolve");
            effect->setInitialEventName("");

            auto* monster = root.AddComponent<BaseMonster>();
            monster->increaseSpeedTimer = 6.0f;
            monster->increaseSpeedAmount = 0.05f;
            monster->acceleration = 0.6f;
            monster->deacceleration = 0.8f;
            monster->multipleSelectionShockwaveForce = 1.5f;
            monster->outlineColorsData = colours;
            monster->animator = animator;
            monster->meshRenderer = mesh;
            monster->flashColorTime = 0.15f;
            monster->dissolveShaderMaterial = dissolve;
            monster->mummyEyes = eyes;
            monster->dissolveParticles = effect;
            monster->dissolveTime = 1.0f;
            monster->delayBeforeDeath = 0.6f;
            monster->zigzagOffset = 0.6f;
            monster->zigzagMoveTime = 1.2f;
            monster->zigzagEaseType = engine::Ease::InOutSine;
        }};
}

engine::Prefab LightningPrefab(const OutlineColorsData* colours) {
    return engine::Prefab{
        "Lightning", [colours](engine::GameObject& root) {
            auto* effect = root.AddComponent<engine::VisualEffect>();
            effect->setAsset("Lightning");
            auto* sparks = root.AddComponent<engine::MeshRenderer>();
            sparks->setMesh("Quad");
            sparks->setSharedMaterial(std::make_shared<engine::Material>("Particles", "Lightning"));
            auto* recolour = root.AddComponent<VFXChangeMaterialColor>();
            recolour->outlineColorsData = colours;
            recolour->particleRenderer = {sparks};
            root.AddComponent<DeactivateSelf>()->_time = 0.6f;
        }};
}

engine::Prefab ShockwavePrefab(const std::string& asset) {
    return engine::Prefab{asset, [asset](engine::GameObject& root) {
                              root.AddComponent<engine::VisualEffect>()->setAsset(asset);
                              root.AddComponent<DeactivateSelf>()->_time = 0.8f;
                          }};
}

// A stone surface of the corridor: the scenery's colour (else the fallback) in tiles
// whose brightness varies cell to cell by `variation`, so floor and walls read as
// laid stone rather than flat colour.
engine::GameObject* MakeSurface(const std::string& name, vec3 position, vec3 scale,
                                const SceneryData::Material* look, Color fallback, float scroll,
                                const std::string& tiles = "", float variation = 0.0f) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->setPosition(position);
    object->transform()->setLocalScale(scale);
    auto* mesh = object->AddComponent<engine::MeshRenderer>();
    mesh->setMesh("Cube");
    auto material = std::make_shared<engine::Material>("Standard", name);
    material->setColor(look ? Color(look->Color.r, look->Color.g, look->Color.b, look->Color.a)
                            : fallback);
    if (look && !look->Texture.empty())
        material->SetTexture("_MainTex", look->Texture);
    else if (!tiles.empty())
        material->SetTexture("_MainTex", tiles);
    if (variation > 0.0f) material->SetFloat("_Variation", variation);
    mesh->setSharedMaterial(material);
    if (scroll != 0.0f) {
        auto* parallax = object->AddComponent<ParallaxMaterial>();
        parallax->speed = scroll;
        parallax->offsetY = true;
    }
    return object;
}

// The room to play: what BattleSetup names, else the first level of the data set.
void ResolveRoom() {
    if (BattleSetup::room()) return;
    GameData* data = GameData::Shared();
    if (!data) return;
    for (const auto& level : data->Levels()) {
        if (!level->FirstRoom.empty() && level->FirstRoom.front()) {
            BattleSetup::Configure(level->FirstRoom.front(), level->LevelMode, level->name);
            return;
        }
    }
}

const SceneryData* SceneryFor(const std::string& levelName) {
    GameData* data = GameData::Shared();
    if (!data) return nullptr;
    if (LevelSettingsData* level = data->FindLevel(levelName)) return level->sceneryData;
    return nullptr;
}

}  // namespace

void GameScene::Build(engine::Scene&) {
    engine::LayerMask::SetLayerName(BaseMonster::kMonsterLayer, "Monster");
    engine::Time::setTimeScale(1.0f);
    SumsTemplate::lastSolutions.clear();
    ResolveRoom();

    GameData* data = GameData::Shared();
    // Without a data set (a bare test run) the question types still get apart colours.
    static const OutlineColorsData fallbackColours = [] {
        OutlineColorsData c;
        c.sumOutlineColor = {0.3f, 0.9f, 0.4f, 1.0f};
        c.subtractionOutlineColor = {0.3f, 0.6f, 1.0f, 1.0f};
        c.divisionOutlineColor = {0.9f, 0.4f, 0.9f, 1.0f};
        c.multiplicationOutlineColor = {1.0f, 0.7f, 0.2f, 1.0f};
        c.exponentialOutlineColor = {1.0f, 0.3f, 0.3f, 1.0f};
        c.sumOutlineDisabledColor = {0.1f, 0.3f, 0.15f, 1.0f};
        c.subtractionOutlineDisabledColor = {0.1f, 0.2f, 0.35f, 1.0f};
        c.divisionOutlineDisabledColor = {0.3f, 0.15f, 0.3f, 1.0f};
        c.multiplicationOutlineDisabledColor = {0.35f, 0.25f, 0.07f, 1.0f};
        c.exponentialOutlineDisabledColor = {0.35f, 0.1f, 0.1f, 1.0f};
        return c;
    }();
    const OutlineColorsData* colours = data ? &data->OutlineColors() : &fallbackColours;
    MonsterDifficulty& difficulty = MonsterDifficulty::Shared();
    if (data) difficulty.LoadTuning(data->MonsterDifficulty());
    const SceneryData* scenery = SceneryFor(BattleSetup::levelName());

    // World: camera at the player's end looking down the corridor (+z).
    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
    if (scenery)
        engine::RenderSettings::setFogColor(
            Color(scenery->FogColor.r, scenery->FogColor.g, scenery->FogColor.b, 1.0f));
    else
        engine::RenderSettings::setFogColor(Color(0.02f, 0.02f, 0.03f, 1.0f));
    engine::RenderSettings::setAmbientLight(Color(0.13f, 0.12f, 0.13f, 1.0f));

    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform()->setPosition({0.0f, kCameraY, kCameraZ});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->setFieldOfView(50.0f);
    camera->setNearClipPlane(0.3f);
    camera->setFarClipPlane(60.0f);
    camera->setBackgroundColor(Color(0.02f, 0.02f, 0.03f, 1.0f));

    engine::GameObject* flashlight =
        engine::GameObject::Create("Flashlight", cameraObject->transform());
    flashlight->transform()->setLocalPosition({0.3f, -0.3f, 0.2f});
    auto* torch = flashlight->AddComponent<engine::Light>();
    torch->setType(engine::Light::Type::Spot);
    torch->setRange(25.0f);
    torch->setSpotAngle(45.0f);
    torch->setIntensity(1.4f);
    if (scenery)
        torch->setColor(
            Color(scenery->LightsColor.r, scenery->LightsColor.g, scenery->LightsColor.b, 1.0f));
    auto* flashlightAnimator = flashlight->AddComponent<engine::Animator>();
    flashlightAnimator->setController(TwoStateAnimations("Search", "Idle", "Idle"));

    // Corridor 6 units wide and 4 high, from behind the camera to the end wall that
    // holds the door.
    const float corridorEndZ = kEndWallZ + 0.3f;
    const float corridorMidZ = (kCameraZ - 2.0f + corridorEndZ) / 2.0f;
    const float corridorLength = corridorEndZ - (kCameraZ - 2.0f);
    MakeSurface("Floor", {0.0f, -0.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                scenery ? &scenery->FloorMaterial : nullptr, Color(0.25f, 0.22f, 0.2f, 1.0f), 0.05f,
                "stone", 0.16f);
    MakeSurface("Roof", {0.0f, 4.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                scenery ? &scenery->RoofMaterial : nullptr, Color(0.15f, 0.13f, 0.12f, 1.0f), 0.05f,
                "stone", 0.1f);
    MakeSurface("WallLeft", {-3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength},
                scenery ? &scenery->WallsMaterial : nullptr, Color(0.3f, 0.26f, 0.22f, 1.0f), 0.05f,
                "brick", 0.14f);
    MakeSurface("WallRight", {3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength},
                scenery ? &scenery->WallsMaterial : nullptr, Color(0.3f, 0.26f, 0.22f, 1.0f), 0.05f,
                "brick", 0.14f);
    // The end wall closes the corridor behind the door (between the side walls, from
    // floor to roof), so the door stands in stone rather than in a void.
    MakeSurface("EndWall", {0.0f, 2.0f, kEndWallZ + 0.15f}, {6.0f, 4.0f, 0.3f},
                scenery ? &scenery->WallsMaterial : nullptr, Color(0.3f, 0.26f, 0.22f, 1.0f), 0.0f,
                "brick", 0.14f);

    engine::GameObject* door = MakeSurface("Door", {0.0f, 1.5f, 12.0f}, {2.4f, 3.0f, 0.2f}, nullptr,
                                           Color(0.35f, 0.25f, 0.15f, 1.0f), 0.0f);
    door->GetComponent<engine::MeshRenderer>()->setRole(engine::RenderRole::Door);
    door->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetColor(
        "_AccentColor", Color(0.42f, 0.38f, 0.34f, 1.0f));
    auto* doorAnimator = door->AddComponent<engine::Animator>();
    doorAnimator->setController(TwoStateAnimations("Closed", "Open", "Open"));
    engine::GameObject* doorLight = engine::GameObject::Create("DoorLight");
    doorLight->transform()->setPosition({0.0f, 2.5f, 11.0f});
    auto* doorLamp = doorLight->AddComponent<engine::Light>();
    doorLamp->setColor(Color(1.0f, 0.9f, 0.7f, 1.0f));
    doorLamp->setRange(12.0f);
    doorLamp->setIntensity(2.0f);
    doorLight->SetActive(false);

    // Torches: pairs on both walls every kTorchSpacing units, and two on the end wall
    // either side of the door, each with a warm flickering point light at its flame.
    int torchIndex = 0;
    auto addTorch = [&](vec3 bracket, float yaw, vec3 flame, float intensity, float range) {
        engine::GameObject* torchObject = engine::GameObject::Create("Torch");
        torchObject->transform()->setPosition(bracket);
        torchObject->transform()->setLocalScale({1.3f, 1.3f, 1.3f});
        torchObject->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
        auto* torchMesh = torchObject->AddComponent<engine::MeshRenderer>();
        torchMesh->setMesh("Torch");
        auto torchMaterial = std::make_shared<engine::Material>("Standard", "Torch");
        torchMaterial->setColor(Color(0.3f, 0.2f, 0.12f, 1.0f));
        torchMaterial->SetColor("_AccentColor", Color(0.22f, 0.2f, 0.2f, 1.0f));
        torchMaterial->SetColor("_EmissionColor", kTorchFlame);
        torchMesh->setSharedMaterial(torchMaterial);
        engine::GameObject* flameObject =
            engine::GameObject::Create("TorchLight", torchObject->transform());
        flameObject->transform()->setPosition(flame);
        auto* light = flameObject->AddComponent<engine::Light>();
        light->setColor(kTorchLight);
        light->setRange(range);
        light->setIntensity(intensity);
        auto* flicker = flameObject->AddComponent<TorchFlicker>();
        flicker->light = light;
        flicker->baseIntensity = intensity;
        flicker->phase = 2.4f * static_cast<float>(torchIndex++);
    };
    for (float z = kFirstTorchZ; z < kEndWallZ - 1.0f; z += kTorchSpacing)
        for (float side : {-1.0f, 1.0f})
            addTorch({side * 2.98f, 2.2f, z}, side * 90.0f, {side * 2.65f, 2.9f, z}, 1.5f, 4.5f);
    for (float side : {-1.0f, 1.0f})
        addTorch({side * 1.95f, 2.1f, kEndWallZ - 0.02f}, 0.0f, {side * 1.95f, 2.8f, 11.6f}, 2.0f,
                 5.0f);

    engine::GameObject* monstersParent = engine::GameObject::Create("Monsters");

    engine::GameObject* effects = engine::GameObject::Create("Effects");
    auto* lightning = effects->AddComponent<UILightningVFX>();
    lightning->lightning3DVFXTemplate = LightningPrefab(colours);
    engine::GameObject* shockwaves = engine::GameObject::Create("Shockwaves");
    auto* shockwavePool = shockwaves->AddComponent<ShockwavePool>();
    shockwavePool->shockwaveEffect = ShockwavePrefab("Shockwave");
    shockwavePool->shockwaveInverseEffect = ShockwavePrefab("ShockwaveInverse");

    // Interface.
    engine::GameObject* eventSystem = engine::GameObject::Create("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();

    engine::GameObject* gameplayCanvasObject =
        engine::RectTransform::CreateObject("GameplayCanvas");
    gameplayCanvasObject->AddComponent<engine::Canvas>()->setSortingOrder(0);
    engine::Transform* ui = gameplayCanvasObject->transform();

    // The danger tint and answer flashes show on a frame round the screen, so the
    // monsters in the middle stay visible (and tappable) at full danger.
    engine::Image* tint = MakeImage(ui, "ScreenFeedback", {0.5f, 0.5f}, {0.5f, 0.5f},
                                    Color(0.4f, 0.0f, 0.0f, 0.0f), false);
    auto* frame = tint->gameObject()->AddComponent<TintFrame>();
    frame->source = tint;
    const vec2 edges[4][2] = {{{0.0f, 0.0f}, {0.16f, 1.0f}},
                              {{0.84f, 0.0f}, {1.0f, 1.0f}},
                              {{0.16f, 0.0f}, {0.84f, 0.08f}},
                              {{0.16f, 0.9f}, {0.84f, 1.0f}}};
    for (const auto& edge : edges)
        frame->edges.emplace_back(MakeImage(ui, "ScreenFeedbackEdge", edge[0], edge[1],
                                            Color(0.4f, 0.0f, 0.0f, 0.0f), false));

    // Header: a rounded bar with the level's name on the left and the timer, the
    // number the player watches, in its own pill on the right.
    engine::Image* header = MakeImage(ui, "Header", {0.0f, 0.93f}, {1.0f, 1.0f}, kPanelColor, true,
                                      {-2.0f * kMargin, -28.0f}, {0.0f, -2.0f});
    header->setSprite("ui/rounded:40");
    engine::Text* levelName = MakeText(header->transform(), "LevelName", "", 50.0f, {0.0f, 0.0f},
                                       {0.7f, 1.0f}, kTextColor, {-60.0f, 0.0f}, {10.0f, 0.0f});
    levelName->setAlignment(engine::TextAnchor::MiddleLeft);
    engine::Image* timerPill =
        MakeImage(header->transform(), "TimerPill", {0.72f, 0.0f}, {1.0f, 1.0f}, kInsetColor, false,
                  {-24.0f, -24.0f}, {-10.0f, 0.0f});
    timerPill->setSprite("ui/pill");
    engine::Text* timer = MakeText(timerPill->transform(), "LevelTimer", "0", 60.0f, {0.0f, 0.0f},
                                   {1.0f, 1.0f}, kAccent);
    timer->setAlignment(engine::TextAnchor::MiddleCenter);

    // The question list: four entries in a row under the header.
    engine::RectTransform* panel =
        MakeRect(ui, "MultipleSelectionPanel", {0.0f, 0.8f}, {1.0f, 0.92f});
    auto* row = panel->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 16.0f;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    std::vector<engine::Ref<UISum>> entries;
    for (int i = 0; i < 4; ++i) {
        // Each entry is a card in its monster's outline colour (set by UISum) with a
        // dark face inside, so the colour frames white text that stays readable
        // whatever the question type.
        engine::Image* background =
            MakeImage(panel, "Sum" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f},
                      Color(1.0f, 1.0f, 1.0f, 1.0f), true, {240.0f, 200.0f});
        background->setSprite("ui/rounded:30");
        engine::Transform* entry = background->transform();
        MakeImage(entry, "Face", {0.0f, 0.0f}, {1.0f, 1.0f}, kInsetColor, false, {-14.0f, -14.0f})
            ->setSprite("ui/rounded:24");
        engine::Image* active =
            MakeImage(entry, "Active", {0.2f, 0.05f}, {0.8f, 0.11f}, kAccent, false);
        active->setSprite("ui/pill");
        // Answered: a green badge with a tick on the card's top-right corner, clear
        // of the question text.
        engine::Image* answered =
            MakeImage(entry, "Answered", {1.0f, 1.0f}, {1.0f, 1.0f}, Color(0.3f, 0.85f, 0.4f, 1.0f),
                      false, {64.0f, 64.0f}, {-16.0f, -16.0f});
        answered->setSprite("ui/circle");
        MakeImage(answered->transform(), "Tick", {0.0f, 0.0f}, {1.0f, 1.0f}, kDarkText, false,
                  {-22.0f, -22.0f})
            ->setSprite("ui/check");
        engine::Text* question = MakeText(entry, "Question", "", 52.0f, {0.0f, 0.5f}, {1.0f, 0.92f},
                                          kTextColor, {-28.0f, 0.0f});
        question->setWordWrapping(false);
        question->setAutoSize(true);
        question->setFontSizeMin(28.0f);
        question->setFontSizeMax(52.0f);
        engine::Text* answer =
            MakeText(entry, "Answer", "?", 64.0f, {0.0f, 0.12f}, {1.0f, 0.5f}, kAccent);
        auto* sum = background->gameObject()->AddComponent<UISum>();
        sum->sumText = question;
        sum->answerText = answer;
        sum->background = background;
        sum->sumActiveImage = active->gameObject();
        sum->sumAnsweredImage = answered->gameObject();
        sum->wrongAnswerFlashTime = 0.15f;
        sum->backgroundAlpha = 1.0f;
        sum->defaultColor = kAccent;
        active->gameObject()->SetActive(false);
        answered->gameObject()->SetActive(false);
        background->gameObject()->SetActive(false);
        entries.emplace_back(sum);
    }
    engine::GameObject* questionList = engine::GameObject::Create("QuestionList", ui);
    auto* uiShield = questionList->AddComponent<UIShield>();
    uiShield->outlineColorsData = colours;
    uiShield->multipleSelectionPanel = panel->gameObject();
    uiShield->multipleSumList = entries;

    // The keyboard: 1-9 in three rows, then clear and 0, over the bottom 30%; the
    // keys shrink together where the panel is too low for them (KeyboardFit).
    engine::Image* keyboardPanel =
        MakeImage(ui, "KeyboardPanel", {0.0f, 0.0f}, {1.0f, 0.3f}, kPanelColor, true);
    keyboardPanel->setSprite("ui/rounded:48");
    auto* keyboard = keyboardPanel->gameObject()->AddComponent<BattleKeyboard>();
    std::vector<engine::Ref<InterfaceKeyboardAnimation>> keyAnimations;
    const vec2 keySize{320.0f, 120.0f};
    const vec2 keySpacing{345.0f, 135.0f};
    // The keys' block (three columns, four rows) with a margin, centred in the panel.
    const vec2 keysExtent{2.0f * keySpacing.x + keySize.x + kMargin,
                          3.0f * keySpacing.y + keySize.y + kMargin};
    engine::RectTransform* keysBlock =
        MakeRect(keyboardPanel->transform(), "Keys", {0.5f, 0.5f}, {0.5f, 0.5f}, keysExtent);
    auto* fit = keyboardPanel->gameObject()->AddComponent<KeyboardFit>();
    fit->panel = keyboardPanel->GetComponent<engine::RectTransform>();
    fit->keys = keysBlock;
    auto addKey = [&](std::int32_t number, int column, int rowIndex) {
        const vec2 position{(static_cast<float>(column) - 1.0f) * keySpacing.x,
                            (1.5f - static_cast<float>(rowIndex)) * keySpacing.y};
        const bool clear = number == BattleKeyboard::kClearKey;
        engine::Button* key =
            MakeButton(keysBlock, clear ? std::string("KeyClear") : "Key" + std::to_string(number),
                       clear ? std::string("C") : std::to_string(number), {0.5f, 0.5f}, keySize,
                       position, clear ? kClearKeyColor : kKeyColor, 64.0f);
        engine::Image* press = MakeImage(key->transform(), "Press", {0.0f, 0.0f}, {1.0f, 1.0f},
                                         Color(1.0f, 1.0f, 1.0f, 0.0f), false);
        press->setRole(engine::ImageRole::Overlay);
        engine::Image* flash = MakeImage(key->transform(), "Flash", {0.0f, 0.0f}, {1.0f, 1.0f},
                                         Color(kAccent.r, kAccent.g, kAccent.b, 0.0f), false);
        flash->setRole(engine::ImageRole::Overlay);
        auto* animation = key->gameObject()->AddComponent<InterfaceKeyboardAnimation>();
        animation->buttonPressVFXImage = press;
        animation->flashVFXImage = flash;
        animation->scaleSize = 0.92f;
        animation->scaleTime = 0.06f;
        animation->colorFlashTime = 0.08f;
        keyAnimations.emplace_back(animation);
        key->onClick().Add(key, [number] {
            if (GameManager* manager = GameManager::Instance()) manager->OnClickKey(number);
        });
        keyboard->keys[clear ? 10 : static_cast<size_t>(number)] = key;
    };
    for (int digit = 1; digit <= 9; ++digit) addKey(digit, (digit - 1) % 3, (digit - 1) / 3);
    addKey(BattleKeyboard::kClearKey, 0, 3);
    addKey(0, 1, 3);

    // Banners.
    engine::RectTransform* wave = MakeRect(ui, "WaveBanner", {0.0f, 0.6f}, {1.0f, 0.68f});
    auto* waveGroup = wave->gameObject()->AddComponent<engine::CanvasGroup>();
    waveGroup->setBlocksRaycasts(false);
    MakeImage(wave, "Band", {0.0f, 0.0f}, {1.0f, 1.0f}, Color(0.06f, 0.05f, 0.08f, 0.82f), false,
              {-4.0f * kMargin, 0.0f})
        ->setSprite("ui/pill");
    MakeText(wave, "Text", "<b>Next wave!</b>", 96.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, kAccent);

    engine::Text* countdown = MakeText(ui, "Countdown", "3", 260.0f, {0.5f, 0.55f}, {0.5f, 0.55f},
                                       kAccent, {900.0f, 320.0f});
    // The game sets plain texts on the countdown, the timer and the sudden-death
    // count: bold makes these numbers the strongest marks on the screen.
    countdown->setFontStyle(engine::Text::FontStyle::Bold);
    timer->setFontStyle(engine::Text::FontStyle::Bold);

    // Above the corridor's near end, where the last monster stands.
    engine::Image* suddenDeath = MakeImage(ui, "SuddenDeath", {0.05f, 0.64f}, {0.95f, 0.79f},
                                           Color(1.0f, 0.0f, 0.0f, 1.0f), false);
    MakeText(suddenDeath->transform(), "Title", "<b>SUDDEN DEATH</b>", 80.0f, {0.0f, 0.5f},
             {1.0f, 1.0f});
    engine::Text* suddenDeathText =
        MakeText(suddenDeath->transform(), "Countdown", "30", 96.0f, {0.0f, 0.0f}, {1.0f, 0.5f});
    suddenDeathText->setFontStyle(engine::Text::FontStyle::Bold);
    suddenDeath->setSprite("ui/rounded:48");
    suddenDeath->gameObject()->SetActive(false);

    // Tutorial overlay: above the play interface, never in the way of a tap.
    engine::GameObject* tutorialCanvas = engine::RectTransform::CreateObject("TutorialCanvas");
    tutorialCanvas->AddComponent<engine::Canvas>()->setSortingOrder(5);
    auto* tutorialGroup = tutorialCanvas->AddComponent<engine::CanvasGroup>();
    tutorialGroup->setBlocksRaycasts(false);
    engine::Image* mask = MakeImage(tutorialCanvas->transform(), "MaskBackground", {0.0f, 0.0f},
                                    {1.0f, 1.0f}, Color(0.0f, 0.0f, 0.0f, 0.0f), false);
    engine::Image* circle =
        MakeImage(tutorialCanvas->transform(), "CircleMask", {0.5f, 0.5f}, {0.5f, 0.5f},
                  Color(1.0f, 1.0f, 1.0f, 0.15f), false, {360.0f, 360.0f});
    circle->setSprite("circle");
    circle->gameObject()->SetActive(false);
    engine::Image* finger =
        MakeImage(tutorialCanvas->transform(), "Finger", {0.5f, 0.5f}, {0.5f, 0.5f},
                  Color(1.0f, 1.0f, 1.0f, 0.0f), false, {140.0f, 180.0f});
    finger->setSprite("finger");
    finger->gameObject()->SetActive(false);
    engine::Text* touchText =
        MakeText(tutorialCanvas->transform(), "TouchText", "Tap a monster to target it", 64.0f,
                 {0.5f, 0.5f}, {0.5f, 0.5f}, Color(1.0f, 1.0f, 1.0f, 0.0f), {600.0f, 180.0f});
    // The tutorial places the hint at the monster's feet, where the finger points up
    // from below: the pivot hangs the (two-line) box above the circle round the
    // monster instead, narrow enough to stay on screen for a monster at either side.
    touchText->setWordWrapping(true);
    touchText->setFontStyle(engine::Text::FontStyle::Bold);
    touchText->transform()->GetComponent<engine::RectTransform>()->setPivot({0.5f, -1.5f});
    touchText->gameObject()->SetActive(false);
    auto* tutorial = tutorialCanvas->AddComponent<Tutorial>();
    tutorial->canvas = tutorialCanvas->GetComponent<engine::RectTransform>();
    tutorial->finger = finger;
    tutorial->circleMask = circle;
    tutorial->maskBackground = mask;
    tutorial->touchText = touchText;
    tutorial->monsterParent = monstersParent->transform();

    // End and pause panels.
    engine::GameObject* panelsCanvas = engine::RectTransform::CreateObject("PanelsCanvas");
    panelsCanvas->AddComponent<engine::Canvas>()->setSortingOrder(10);
    auto makePanel = [&](const std::string& name, const std::string& title) {
        engine::Image* p = MakeImage(panelsCanvas->transform(), name, {0.0f, 0.0f}, {1.0f, 1.0f},
                                     kPanelColor, true);
        // A card holds the title, the scores and the buttons, above the dimmed room.
        MakeImage(p->transform(), "Card", {0.06f, 0.1f}, {0.94f, 0.88f}, kCardColor, false)
            ->setSprite("ui/rounded:56");
        MakeImage(p->transform(), "TitleRule", {0.3f, 0.728f}, {0.7f, 0.732f}, kAccent, false)
            ->setSprite("ui/pill");
        engine::Text* heading = MakeText(p->transform(), "Title", "<b>" + title + "</b>", 110.0f,
                                         {0.0f, 0.74f}, {1.0f, 0.84f}, kAccent, {-200.0f, 0.0f});
        heading->setWordWrapping(false);
        heading->setAutoSize(true);
        heading->setFontSizeMin(64.0f);
        heading->setFontSizeMax(110.0f);
        // Retry is the main action: it stands out in the accent colour.
        MakeButton(p->transform(), "Retry", "Retry", {0.5f, 0.18f}, {420.0f, 150.0f},
                   {-230.0f, 0.0f}, kAccent, 64.0f, kDarkText, "ui/pill")
            ->onClick()
            .Add(p, [] { engine::SceneManager::LoadScene(GameScene::kName); });
        MakeButton(p->transform(), "Menu", "Menu", {0.5f, 0.18f}, {420.0f, 150.0f}, {230.0f, 0.0f},
                   kKeyColor, 64.0f, kTextColor, "ui/pill")
            ->onClick()
            .Add(p, [] { engine::SceneManager::LoadScene("RoomMenu"); });
        return p;
    };
    engine::Image* gameOverPanel = makePanel("GameOverPanel", "The mummies got you");
    engine::Image* gameWinPanel = makePanel("GameWinPanel", "Room cleared!");
    engine::Image* pausePanel = makePanel("PausePanel", "Paused");
    engine::RectTransform* scores =
        MakeRect(panelsCanvas->transform(), "Scores", {0.08f, 0.42f}, {0.92f, 0.68f});
    engine::Text* scoreText = MakeText(scores, "Score", "", 72.0f, {0.0f, 0.0f}, {0.33f, 1.0f});
    engine::Text* highText = MakeText(scores, "High", "", 72.0f, {0.33f, 0.0f}, {0.67f, 1.0f});
    engine::Text* rankText = MakeText(scores, "Rank", "", 72.0f, {0.67f, 0.0f}, {1.0f, 1.0f});
    engine::Text* newHigh = MakeText(scores, "NewHighScore", "<b>New high score!</b>", 64.0f,
                                     {0.0f, -0.25f}, {1.0f, -0.05f}, kAccent);
    engine::Text* newLeader = MakeText(scores, "NewLeader", "<b>You lead the board!</b>", 64.0f,
                                       {0.0f, -0.5f}, {1.0f, -0.3f}, kAccent);
    newHigh->gameObject()->SetActive(false);
    newLeader->gameObject()->SetActive(false);
    scores->gameObject()->SetActive(false);
    gameOverPanel->gameObject()->SetActive(false);
    gameWinPanel->gameObject()->SetActive(false);
    pausePanel->gameObject()->SetActive(false);

    // Battle controllers.
    engine::GameObject* battle = engine::GameObject::Create("Battle");
    auto* picker = battle->AddComponent<Controller>();
    picker->raycastHitLayerMask = engine::LayerMask::Of(BaseMonster::kMonsterLayer);
    picker->maxRayDistance = 60.0f;

    // On an object of its own: a second haptics manager destroys its object.
    engine::GameObject::Create("Haptics")->AddComponent<HapticFeedbackManager>();
    auto* time = battle->AddComponent<TimeManager>();
    time->EnableSlowmotion = true;

    auto* spawner = battle->AddComponent<MonsterSpawner>();
    spawner->monstersParent = monstersParent->transform();
    spawner->monsterDifficulty = &difficulty;
    spawner->maxMonstersInScene = 6;
    spawner->decreaseSpawnTimeBetweenMonsters = 0.05f;
    spawner->minSpawnTime = 1.5f;
    spawner->waveText = waveGroup;
    spawner->waveTextFadeTime = 0.4f;
    spawner->FinishPosition = {0.0f, 0.0f, kFinishZ};
    spawner->spawnPosition = {0.0f, 0.0f, kSpawnZ};
    spawner->spawnPositionXLenght = {-1.6f, 1.6f};
    spawner->spawnPositionXShortLenght = {-1.0f, 1.0f};
    spawner->monsterTemplates = {MummyPrefab(colours)};
    if (!difficulty.monsterTemplate.empty())
        spawner->monsterTemplates.front().name = difficulty.monsterTemplate;
    spawner->Setup(BattleSetup::room(), BattleSetup::mode());

    auto* manager = battle->AddComponent<GameManager>();
    manager->monsterMoveLimit = kFinishZ;
    manager->monsterSpawner = spawner;
    manager->controller = picker;
    manager->tutorial = tutorial;
    manager->gameOverPanel = gameOverPanel->gameObject();
    manager->gameWinPanel = gameWinPanel->gameObject();
    manager->pauseGamePanel = pausePanel->gameObject();
    manager->keyboardPanel = keyboardPanel->gameObject();
    manager->levelTimerText = timer;
    manager->levelNameText = levelName;
    manager->levelScoreText = scoreText;
    manager->levelHighScoreText = highText;
    manager->levelRankText = rankText;
    manager->newHighScoreText = newHigh->gameObject();
    manager->newLeaderText = newLeader->gameObject();
    manager->startCountdownText = countdown;
    manager->countdownFadeAndZoomTime = 0.8f;
    manager->mainCamera = cameraObject;
    manager->doorLight = doorLight;
    manager->gameplayCanvas = gameplayCanvasObject;
    manager->flashlightAnimator = flashlightAnimator;
    manager->doorAnimator = doorAnimator;
    manager->delayBeforeAnimation = 1.0f;
    manager->cameraMovingTime = 2.0f;
    // The scenery's fog, but never thicker than kMaxFogDensity: denser fog hides a
    // monster at the spawn point and the torches down the corridor.
    manager->fogDensity = scenery && scenery->FogDensity > 0.0f
                              ? std::min(scenery->FogDensity, kMaxFogDensity)
                              : kMaxFogDensity;
    tutorial->gameManager = manager;

    // On an object of its own: a won room hides the feedback's object.
    engine::GameObject* feedbackObject = engine::GameObject::Create("ScreenFeedback");
    auto* feedback = feedbackObject->AddComponent<GameScreenFeedback>();
    feedback->screenFeedback = tint;
    feedback->lightningVFX = lightning;
    feedback->monsterSpawner = spawner;
    feedback->screenFlashTime = 0.4f;
    feedback->mainCamera = cameraObject->transform();
    feedback->keyboardKeysArray = keyAnimations;
    feedback->suddenDeath = suddenDeath;
    feedback->suddenDeathText = suddenDeathText;

    if (!BattleSetup::room()) spdlog::error("GameScene: no room to play (no data set loaded)");
}

}  // namespace Korvane::Cryptsum
