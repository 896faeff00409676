// The battle's world: the corridor, its torches, the camera and the effects.
#include <algorithm>
#include <cmath>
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

// One torch: the bracket mesh on a wall with a point light at its flame, the
// flame and its glow flickering.
void AddTorch(vec3 bracket, float yaw, vec3 flame, float intensity, float range, int index,
              Color flameColour = kTorchFlame, Color lightColour = kTorchLight) {
    engine::GameObject* torchObject = engine::GameObject::Create("Torch");
    torchObject->transform()->setPosition(bracket);
    torchObject->transform()->setLocalScale({1.3f, 1.3f, 1.3f});
    torchObject->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
    auto* torchMesh = torchObject->AddComponent<engine::MeshRenderer>();
    torchMesh->setMesh("Torch");
    auto torchMaterial = std::make_shared<engine::Material>("Standard", "Torch");
    torchMaterial->setColor(Color(0.3f, 0.2f, 0.12f, 1.0f));
    torchMaterial->SetColor("_AccentColor", Color(0.22f, 0.2f, 0.2f, 1.0f));
    torchMaterial->SetColor("_EmissionColor", flameColour);
    torchMesh->setSharedMaterial(torchMaterial);
    engine::GameObject* flameObject =
        engine::GameObject::Create("TorchLight", torchObject->transform());
    flameObject->transform()->setPosition(flame);
    auto* light = flameObject->AddComponent<engine::Light>();
    light->setColor(lightColour);
    light->setRange(range);
    light->setIntensity(intensity);
    auto* flicker = flameObject->AddComponent<TorchFlicker>();
    flicker->light = light;
    flicker->flame = torchMaterial;
    flicker->baseIntensity = intensity;
    flicker->phase = 2.4f * static_cast<float>(index);
}

Color ToEngine(const Rgba& c, float scale = 1.0f) {
    return Color(c.r * scale, c.g * scale, c.b * scale, c.a);
}

// A prop of the corridor: one of the built-in meshes placed, turned about the
// vertical and scaled, in a material of its own.
engine::MeshRenderer* AddProp(const char* mesh, vec3 at, float yaw, float scale, Color body,
                              Color accent) {
    engine::GameObject* object = engine::GameObject::Create(mesh);
    object->transform()->setPosition(at);
    object->transform()->setLocalEulerAngles({0.0f, yaw, 0.0f});
    object->transform()->setLocalScale({scale, scale, scale});
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->setMesh(mesh);
    auto material = std::make_shared<engine::Material>("Standard", mesh);
    material->setColor(body);
    material->SetColor("_AccentColor", accent);
    renderer->setSharedMaterial(material);
    return renderer;
}

// A light on its own object, steady or flickering with `flame`.
void AddLamp(vec3 at, Color colour, float intensity, float range,
             const std::shared_ptr<engine::Material>& flame, int index) {
    engine::GameObject* object = engine::GameObject::Create("PropLight");
    object->transform()->setPosition(at);
    auto* light = object->AddComponent<engine::Light>();
    light->setColor(colour);
    light->setRange(range);
    light->setIntensity(intensity);
    if (!flame) return;
    auto* flicker = object->AddComponent<TorchFlicker>();
    flicker->light = light;
    flicker->flame = flame;
    flicker->baseIntensity = intensity;
    flicker->phase = 2.4f * static_cast<float>(index);
}

// The corridor's side walls are laid in tiles about a unit long from behind
// the camera to the end wall; wall details sit one to a tile, each inside its
// own, so that they draw over the tile behind them and under nothing else.
struct WallTiles {
    float start = 0.0f, length = 1.0f;
    int count = 1;
    float Centre(int i) const { return start + length * (float(i) + 0.5f); }
};

WallTiles TilesOf(const LayoutData::CorridorLayout& corridor) {
    const float from = GameScene::kCameraZ - 2.0f, to = corridor.EndWallZ + 0.3f;
    WallTiles tiles;
    tiles.start = from;
    tiles.count = std::max(1, int(std::ceil(to - from)));
    tiles.length = (to - from) / float(tiles.count);
    return tiles;
}

// Where the dressing's props stand down the corridor: where the torches of
// the plain crypt hang (pairs every TorchSpacing from FirstTorchZ).
template <class F>
void ForEachPropPair(const LayoutData::CorridorLayout& corridor, F&& f) {
    int index = 0;
    for (float z = corridor.FirstTorchZ; z < corridor.EndWallZ - 1.0f; z += corridor.TorchSpacing)
        for (float side : {-1.0f, 1.0f}) f(z, side, index++);
}

void BuildWallTorches(const LayoutData::CorridorLayout& corridor, Color flame, Color light) {
    int last = 0;
    ForEachPropPair(corridor, [&](float z, float side, int index) {
        AddTorch({side * 2.98f, 2.2f, z}, side * 90.0f, {side * 2.65f, 2.9f, z}, 1.5f, 4.5f, index,
                 flame, light);
        last = index;
    });
    // Two on the end wall either side of the door.
    for (float side : {-1.0f, 1.0f})
        AddTorch({side * 1.95f, 2.1f, corridor.EndWallZ - 0.02f}, 0.0f, {side * 1.95f, 2.8f, 11.6f},
                 2.0f, 5.0f, ++last, flame, light);
}

// Details on both side walls, one to a tile from `fromZ` on, at the height
// `heightOf(tile)` (none where it gives a negative height).
template <class H>
void DressWalls(const LayoutData::CorridorLayout& corridor, const char* mesh, float fromZ,
                Color body, Color accent, H&& heightOf) {
    const WallTiles tiles = TilesOf(corridor);
    for (int i = 0; i < tiles.count; ++i) {
        const float z = tiles.Centre(i);
        if (z < fromZ || z > corridor.EndWallZ - 0.4f) continue;
        const float y = heightOf(i);
        if (y < 0.0f) continue;
        for (float side : {-1.0f, 1.0f})
            AddProp(mesh, {side * 2.995f, y, z}, side * 90.0f, 1.0f, body, accent);
    }
}

// Details on the end wall either side of the door (and over it), one to a
// tile of the wall's unit grid: `spots` are the tiles' lower left corners.
void DressEndWall(const LayoutData::CorridorLayout& corridor, const char* mesh,
                  std::initializer_list<std::pair<float, float>> spots, float lift, Color body,
                  Color accent) {
    for (const auto& [x, y] : spots)
        AddProp(mesh, {x + 0.5f, y + lift, corridor.EndWallZ - 0.005f}, 0.0f, 1.0f, body, accent);
}

// The look of the corridor's stone for a dressing: how much the tiles of the
// floor, walls and roof vary in brightness.
struct StoneLook {
    float floor, walls, roof;
};

StoneLook StoneOf(SceneryData::Dressing dressing) {
    using D = SceneryData::Dressing;
    switch (dressing) {
        case D::Water:
            return {0.04f, 0.14f, 0.1f};  // still water; old wet brick
        case D::Hieroglyphs:
            return {0.07f, 0.05f, 0.06f};  // dressed sandstone slabs
        case D::Bones:
            return {0.18f, 0.12f, 0.1f};
        case D::Crystals:
            return {0.2f, 0.22f, 0.16f};  // rough-hewn rock
        case D::Braziers:
            return {0.22f, 0.16f, 0.1f};  // scorched flagstones
        case D::Torches:
        default:
            return {0.16f, 0.14f, 0.1f};
    }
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

                              auto* kind = root.AddComponent<MummyKindLook>();
                              kind->monster = monster;
                              kind->body = figure.body;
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
    const SceneryData::Dressing dressing =
        scenery ? scenery->dressing : SceneryData::Dressing::Torches;
    const StoneLook stone = StoneOf(dressing);
    const Color wallColour(0.3f, 0.26f, 0.22f, 1.0f);
    // Corridor 6 units wide and 4 high, from behind the camera to the end wall that
    // holds the door.
    const float corridorEndZ = endWallZ + 0.3f;
    const float corridorMidZ = (GameScene::kCameraZ - 2.0f + corridorEndZ) / 2.0f;
    const float corridorLength = corridorEndZ - (GameScene::kCameraZ - 2.0f);
    engine::GameObject* floor =
        MakeSurface("Floor", {0.0f, -0.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                    scenery ? &scenery->FloorMaterial : nullptr, Color(0.25f, 0.22f, 0.2f, 1.0f),
                    0.05f, "stone", stone.floor);
    MakeSurface("Roof", {0.0f, 4.05f, corridorMidZ}, {6.0f, 0.1f, corridorLength},
                scenery ? &scenery->RoofMaterial : nullptr, Color(0.15f, 0.13f, 0.12f, 1.0f), 0.05f,
                "stone", stone.roof);
    if (dressing == SceneryData::Dressing::Water && scenery) {
        // A band of moss where the water has stood on the walls, under the dry
        // brick.
        const Color wet(0.1f, 0.2f, 0.15f, 1.0f);  // moss and slime
        for (float side : {-1.0f, 1.0f}) {
            MakeSurface(side < 0 ? "WallLeft" : "WallRight", {side * 3.05f, 2.35f, corridorMidZ},
                        {0.1f, 3.3f, corridorLength}, walls, wallColour, 0.05f, "brick",
                        stone.walls);
            MakeSurface("Waterline", {side * 3.05f, 0.35f, corridorMidZ},
                        {0.1f, 0.7f, corridorLength}, nullptr, wet, 0.05f, "brick", 0.2f);
        }
        MakeSurface("Waterline", {0.0f, 0.35f, endWallZ - 0.01f}, {6.0f, 0.7f, 0.02f}, nullptr, wet,
                    0.0f, "brick", 0.2f);
    } else {
        MakeSurface("WallLeft", {-3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength}, walls,
                    wallColour, 0.05f, "brick", stone.walls);
        MakeSurface("WallRight", {3.05f, 2.0f, corridorMidZ}, {0.1f, 4.0f, corridorLength}, walls,
                    wallColour, 0.05f, "brick", stone.walls);
    }
    if (dressing == SceneryData::Dressing::Braziers && scenery) {
        // Embers glow in the seams of the floor.
        auto material = floor->GetComponent<engine::MeshRenderer>()->sharedMaterial();
        material->EnableKeyword("_EMISSION");
        material->SetColor("_EmissionColor", ToEngine(scenery->AccentColor, 0.07f));
    }
    // The end wall closes the corridor behind the door (between the side walls, from
    // floor to roof), so the door stands in stone rather than in a void.
    MakeSurface("EndWall", {0.0f, 2.0f, endWallZ + 0.15f}, {6.0f, 4.0f, 0.3f}, walls, wallColour,
                0.0f, "brick", stone.walls);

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
    const LayoutData::CorridorLayout& corridor = in.layout->corridor;
    const SceneryData* scenery = in.scenery;
    using D = SceneryData::Dressing;
    const D dressing = scenery ? scenery->dressing : D::Torches;
    const Rgba accent = scenery ? scenery->AccentColor : Rgba{0.5f, 0.5f, 0.5f, 1.0f};
    switch (dressing) {
        case D::Water: {
            BuildWallTorches(corridor, kTorchFlame, kTorchLight);
            // The torches glint on the water below them: a slow shimmer, far
            // enough down the corridor to stay small on screen.
            ForEachPropPair(corridor, [&](float z, float side, int index) {
                if (z < 1.0f) return;
                auto* sheen = AddProp("Sheen", {side * 2.1f, 0.0f, z}, 0.0f, 1.0f, ToEngine(accent),
                                      ToEngine(accent));
                auto material = sheen->sharedMaterial();
                material->SetColor("_EmissionColor", Color(accent.r, accent.g, accent.b, 0.45f));
                auto* flicker = sheen->gameObject()->AddComponent<TorchFlicker>();
                flicker->flame = material;
                flicker->phase = 1.7f * static_cast<float>(index);
                flicker->rate = 0.25f;
                flicker->swing = 3.0f;
            });
            break;
        }
        case D::Hieroglyphs:
            BuildWallTorches(corridor, kTorchFlame, kTorchLight);
            // A painted frieze at shoulder height down both walls.
            DressWalls(corridor, "GlyphPanel", GameScene::kCameraZ + 3.0f,
                       Color(0.36f, 0.12f, 0.06f, 1.0f), ToEngine(accent),
                       [](int) { return 1.15f; });
            // The frieze runs on across the end wall and over the door.
            DressEndWall(corridor, "GlyphPanel",
                         {{-3.0f, 1.0f},
                          {2.0f, 1.0f},
                          {-3.0f, 3.0f},
                          {-2.0f, 3.0f},
                          {-1.0f, 3.0f},
                          {0.0f, 3.0f},
                          {1.0f, 3.0f},
                          {2.0f, 3.0f}},
                         0.2f, Color(0.36f, 0.12f, 0.06f, 1.0f), ToEngine(accent));
            break;
        case D::Bones:
            BuildWallTorches(corridor, Color(1.0f, 0.86f, 0.55f, 1.0f),
                             Color(1.0f, 0.9f, 0.7f, 1.0f));
            // Skulls in niches in two staggered rows under the torches, on every
            // other tile (seen along the wall, closer ones would merge).
            DressWalls(corridor, "SkullNiche", GameScene::kCameraZ + 3.0f, ToEngine(accent),
                       ToEngine(accent, 0.8f), [](int tile) {
                           return tile % 2 ? -1.0f : tile % 4 ? 1.45f : 0.55f;
                       });
            // And rows of them either side of the door and over it.
            DressEndWall(corridor, "SkullNiche",
                         {{-3.0f, 0.0f},
                          {-3.0f, 1.0f},
                          {-3.0f, 2.0f},
                          {-3.0f, 3.0f},
                          {-2.0f, 0.0f},
                          {-2.0f, 1.0f},
                          {-2.0f, 3.0f},
                          {2.0f, 0.0f},
                          {2.0f, 1.0f},
                          {2.0f, 2.0f},
                          {2.0f, 3.0f},
                          {1.0f, 0.0f},
                          {1.0f, 1.0f},
                          {1.0f, 3.0f},
                          {-1.0f, 3.0f},
                          {0.0f, 3.0f}},
                         0.2f, ToEngine(accent), ToEngine(accent, 0.8f));
            break;
        case D::Crystals: {
            // Clusters of crystal along the walls and beside the door give the
            // only light: cold and steady.
            const Color glow = ToEngine(accent);
            auto cluster = [&](vec3 at, float yaw, float scale) {
                auto* crystal = AddProp("Crystal", at, yaw, scale, ToEngine(accent, 0.55f),
                                        ToEngine(accent, 0.3f));
                auto material = crystal->sharedMaterial();
                material->EnableKeyword("_EMISSION");
                material->SetColor("_EmissionColor", ToEngine(accent, 0.22f));
            };
            ForEachPropPair(corridor, [&](float z, float side, int index) {
                cluster({side * 2.55f, 0.0f, z}, side * 70.0f + float(index) * 25.0f,
                        1.1f + 0.25f * float(index % 3));
                AddLamp({side * 2.3f, 1.2f, z}, glow, 1.5f, 4.8f, nullptr, index);
            });
            for (float side : {-1.0f, 1.0f}) {
                cluster({side * 1.9f, 0.0f, corridor.EndWallZ - 0.4f}, side * 30.0f, 1.4f);
                AddLamp({side * 1.9f, 1.4f, corridor.EndWallZ - 0.8f}, glow, 2.0f, 5.0f, nullptr,
                        0);
            }
            break;
        }
        case D::Braziers: {
            // Braziers on the floor by the walls and either side of the door,
            // their light the warm red of the coals.
            const Color fire = ToEngine(accent);
            int last = 0;
            auto brazier = [&](vec3 at, int index, float intensity) {
                auto* renderer =
                    AddProp("Brazier", at, float(index) * 40.0f, 1.3f,
                            Color(0.3f, 0.26f, 0.24f, 1.0f), Color(0.32f, 0.22f, 0.18f, 1.0f));
                auto material = renderer->sharedMaterial();
                material->SetColor("_EmissionColor", Color(1.0f, 0.5f, 0.16f, 1.0f));
                AddLamp(at + vec3(0.0f, 1.4f, 0.0f), fire, intensity, 5.0f, material, index);
            };
            ForEachPropPair(corridor, [&](float z, float side, int index) {
                brazier({side * 2.45f, 0.0f, z}, index, 1.7f);
                last = index;
            });
            for (float side : {-1.0f, 1.0f})
                brazier({side * 1.9f, 0.0f, corridor.EndWallZ - 0.5f}, ++last, 2.0f);
            break;
        }
        case D::Torches:
        default:
            BuildWallTorches(corridor, kTorchFlame, kTorchLight);
            break;
    }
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
