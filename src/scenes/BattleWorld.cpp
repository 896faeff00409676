// The battle's world: the corridor, its torches, the camera and the effects.
#include <algorithm>
#include <memory>
#include <string>

#include "battle/BaseMonster.h"
#include "battle/DeactivateSelf.h"
#include "battle/MonsterSilhouette.h"
#include "battle/ParallaxMaterial.h"
#include "battle/ShockwavePool.h"
#include "battle/TorchFlicker.h"
#include "battle/UILightningVFX.h"
#include "battle/VFXChangeMaterialColor.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Prefab.h"
#include "engine/RenderSettings.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/VisualEffect.h"
#include "scenes/BattleParts.h"
#include "scenes/GameScene.h"
#include "scenes/MummyFigure.h"

namespace Korvane::Cryptsum::battle_scene {

namespace {

using engine::Color;
using glm::vec3;

// The corridor's torches: warm flames and light against the scenery's colder fog.
constexpr Color kTorchFlame{1.0f, 0.62f, 0.25f, 1.0f};
constexpr Color kTorchLight{1.0f, 0.64f, 0.34f, 1.0f};
constexpr Color kFallbackFog{0.02f, 0.02f, 0.03f, 1.0f};

std::shared_ptr<const engine::AnimatorController> TwoStateAnimations(const std::string& idle,
                                                                     const std::string& active,
                                                                     const std::string& trigger) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState(idle, 1.0f, true);
    controller->AddState(active, 1.0f, false);
    controller->AddTriggerTransition("", active, trigger);
    return controller;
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

// One torch: the bracket mesh on a wall with a warm point light at its flame, the
// flame and its glow flickering.
void AddTorch(vec3 bracket, float yaw, vec3 flame, float intensity, float range, int index) {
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
    flicker->flame = torchMaterial;
    flicker->baseIntensity = intensity;
    flicker->phase = 2.4f * static_cast<float>(index);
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

// Pick boxes fitted to the figure's body and to its arms, thin as the figure is
// a flat cut-out; the silhouette inside them decides the pick.
void AddPickBoxes(engine::GameObject& root) {
    for (const MonsterSilhouette::Bounds& part :
         {MonsterSilhouette::BodyBounds(), MonsterSilhouette::ArmsBounds()}) {
        auto* box = root.AddComponent<engine::BoxCollider>();
        box->setCenter({part.center().x, part.center().y, 0.0f});
        box->setSize({part.size().x, part.size().y, 0.3f});
    }
}

}  // namespace

// The mummy: body and outline materials, animations, pick boxes, glowing eyes and
// the dissolve particles. Built fresh for every pooled object.
engine::Prefab MummyPrefab(const OutlineColorsData* colours) {
    auto animations = MummyAnimations();
    auto dissolve = std::make_shared<engine::Material>("Dissolve", "MummyDissolve");
    dissolve->SetColor("_Color", Color(0.85f, 0.8f, 0.65f, 1.0f));
    dissolve->SetFloat("DissolveAmount", 0.0f);
    return engine::Prefab{"Mummy", [animations, dissolve, colours](engine::GameObject& root) {
                              root.setLayer(BaseMonster::kMonsterLayer);
                              const MummyFigure figure = BuildMummyFigure(root, animations);
                              AddPickBoxes(root);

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
                              monster->animator = figure.animator;
                              monster->meshRenderer = figure.body;
                              monster->flashColorTime = 0.15f;
                              monster->dissolveShaderMaterial = dissolve;
                              monster->mummyEyes = figure.eyes;
                              monster->dissolveParticles = effect;
                              monster->dissolveTime = 1.0f;
                              monster->delayBeforeDeath = 0.6f;
                              monster->zigzagOffset = 0.6f;
                              monster->zigzagMoveTime = 1.2f;
                              monster->zigzagEaseType = engine::Ease::InOutSine;
                          }};
}

WorldParts BuildWorld(const BattleInputs& in) {
    const SceneryData* scenery = in.scenery;
    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
    if (scenery)
        engine::RenderSettings::setFogColor(
            Color(scenery->FogColor.r, scenery->FogColor.g, scenery->FogColor.b, 1.0f));
    else
        engine::RenderSettings::setFogColor(kFallbackFog);
    engine::RenderSettings::setAmbientLight(Color(0.13f, 0.12f, 0.13f, 1.0f));

    // The camera at the player's end looking down the corridor (+z).
    WorldParts parts;
    parts.camera = engine::GameObject::Create("Main Camera");
    parts.camera->setTag("MainCamera");
    parts.camera->transform()->setPosition({0.0f, GameScene::kCameraY, GameScene::kCameraZ});
    auto* camera = parts.camera->AddComponent<engine::Camera>();
    camera->setFieldOfView(50.0f);
    camera->setNearClipPlane(0.3f);
    camera->setFarClipPlane(60.0f);
    camera->setBackgroundColor(kFallbackFog);

    engine::GameObject* flashlight =
        engine::GameObject::Create("Flashlight", parts.camera->transform());
    flashlight->transform()->setLocalPosition({0.3f, -0.3f, 0.2f});
    auto* torch = flashlight->AddComponent<engine::Light>();
    torch->setType(engine::Light::Type::Spot);
    torch->setRange(25.0f);
    torch->setSpotAngle(45.0f);
    torch->setIntensity(1.4f);
    if (scenery)
        torch->setColor(
            Color(scenery->LightsColor.r, scenery->LightsColor.g, scenery->LightsColor.b, 1.0f));
    parts.flashlightAnimator = flashlight->AddComponent<engine::Animator>();
    parts.flashlightAnimator->setController(TwoStateAnimations("Search", "Idle", "Idle"));
    return parts;
}

CorridorParts BuildCorridor(const BattleInputs& in) {
    const SceneryData* scenery = in.scenery;
    const float endWallZ = in.layout->corridor.EndWallZ;
    const SceneryData::Material* walls = scenery ? &scenery->WallsMaterial : nullptr;
    const Color wallColour(0.3f, 0.26f, 0.22f, 1.0f);
    // Corridor 6 units wide and 4 high, from behind the camera to the end wall that
    // holds the door.
    const float corridorEndZ = endWallZ + 0.3f;
    const float corridorMidZ = (GameScene::kCameraZ - 2.0f + corridorEndZ) / 2.0f;
    const float corridorLength = corridorEndZ - (GameScene::kCameraZ - 2.0f);
    MakeSurface("Floor", {0.0f, -0.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                scenery ? &scenery->FloorMaterial : nullptr, Color(0.25f, 0.22f, 0.2f, 1.0f), 0.05f,
                "stone", 0.16f);
    MakeSurface("Roof", {0.0f, 4.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                scenery ? &scenery->RoofMaterial : nullptr, Color(0.15f, 0.13f, 0.12f, 1.0f), 0.05f,
                "stone", 0.1f);
    MakeSurface("WallLeft", {-3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength}, walls,
                wallColour, 0.05f, "brick", 0.14f);
    MakeSurface("WallRight", {3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength}, walls,
                wallColour, 0.05f, "brick", 0.14f);
    // The end wall closes the corridor behind the door (between the side walls, from
    // floor to roof), so the door stands in stone rather than in a void.
    MakeSurface("EndWall", {0.0f, 2.0f, endWallZ + 0.15f}, {6.0f, 4.0f, 0.3f}, walls, wallColour,
                0.0f, "brick", 0.14f);

    CorridorParts parts;
    engine::GameObject* door = MakeSurface("Door", {0.0f, 1.5f, 12.0f}, {2.4f, 3.0f, 0.2f}, nullptr,
                                           Color(0.35f, 0.25f, 0.15f, 1.0f), 0.0f);
    door->GetComponent<engine::MeshRenderer>()->setRole(engine::RenderRole::Door);
    door->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetColor(
        "_AccentColor", Color(0.42f, 0.38f, 0.34f, 1.0f));
    parts.doorAnimator = door->AddComponent<engine::Animator>();
    parts.doorAnimator->setController(TwoStateAnimations("Closed", "Open", "Open"));
    parts.doorLight = engine::GameObject::Create("DoorLight");
    parts.doorLight->transform()->setPosition({0.0f, 2.5f, 11.0f});
    auto* doorLamp = parts.doorLight->AddComponent<engine::Light>();
    doorLamp->setColor(Color(1.0f, 0.9f, 0.7f, 1.0f));
    doorLamp->setRange(12.0f);
    doorLamp->setIntensity(2.0f);
    parts.doorLight->SetActive(false);
    return parts;
}

void BuildTorches(const BattleInputs& in) {
    // Pairs on both walls every TorchSpacing units (at -1.5, 2, 5.5 and 9 as shipped),
    // and two on the end wall either side of the door.
    const LayoutData::CorridorLayout& corridor = in.layout->corridor;
    int torchIndex = 0;
    for (float z = corridor.FirstTorchZ; z < corridor.EndWallZ - 1.0f; z += corridor.TorchSpacing)
        for (float side : {-1.0f, 1.0f})
            AddTorch({side * 2.98f, 2.2f, z}, side * 90.0f, {side * 2.65f, 2.9f, z}, 1.5f, 4.5f,
                     torchIndex++);
    for (float side : {-1.0f, 1.0f})
        AddTorch({side * 1.95f, 2.1f, corridor.EndWallZ - 0.02f}, 0.0f, {side * 1.95f, 2.8f, 11.6f},
                 2.0f, 5.0f, torchIndex++);
}

EffectParts BuildEffects(const BattleInputs& in) {
    EffectParts parts;
    parts.monstersParent = engine::GameObject::Create("Monsters");
    engine::GameObject* effects = engine::GameObject::Create("Effects");
    parts.lightning = effects->AddComponent<UILightningVFX>();
    parts.lightning->lightning3DVFXTemplate = LightningPrefab(in.colours);
    engine::GameObject* shockwaves = engine::GameObject::Create("Shockwaves");
    auto* shockwavePool = shockwaves->AddComponent<ShockwavePool>();
    shockwavePool->shockwaveEffect = ShockwavePrefab("Shockwave");
    shockwavePool->shockwaveInverseEffect = ShockwavePrefab("ShockwaveInverse");
    return parts;
}

}  // namespace Korvane::Cryptsum::battle_scene
