#include "scenes/MenuWorld.h"

#include <memory>

#include "content/GameData.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/RenderSettings.h"
#include "scenes/BattleParts.h"
#include "scenes/MummyFigure.h"
#include "scenes/Style.h"
#include "services/presentation/MenuMummyAnimation.h"
#include "services/presentation/RedLightFlicker.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;

// Lanes across the corridor (local x), one mummy each, in marching order.
constexpr float kLanes[] = {-1.6f, 0.9f, -0.4f, 1.8f, -1.9f};

std::shared_ptr<const engine::AnimatorController> WalkOnly() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("Walk", 1.0f, true);
    return controller;
}

}  // namespace

void BuildMenuWorld(engine::GameObject& camera, bool landscape) {
    camera.transform()->setPosition({0.0f, 1.6f, -6.0f});
    camera.transform()->setLocalEulerAngles(
        {landscape ? -4.0f : 6.0f, landscape ? 24.0f : 0.0f, 0.0f});
    if (auto* lens = camera.GetComponent<engine::Camera>()) lens->setFieldOfView(55.0f);
    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
    engine::RenderSettings::setFogDensity(0.06f);
    engine::RenderSettings::setFogColor(kit::Palette::kBackground);
    engine::RenderSettings::setAmbientLight(Color(0.22f, 0.2f, 0.24f, 1.0f));

    // The mummies come out of the first crypt's corridor, its door at the far end.
    GameData* data = GameData::Shared();
    static const LayoutData defaultLayout;
    const LayoutData& layout = data ? data->Layout() : defaultLayout;
    const SceneryData* scenery =
        data && !data->Sceneries().empty() ? data->Sceneries().front().get() : nullptr;
    if (data) {
        // Torches at the far end only (one pair on the walls, one at the door):
        // lit faces near the camera would be redrawn behind every passing mummy.
        LayoutData torchlit = layout;
        torchlit.corridor.FirstTorchZ = layout.corridor.EndWallZ - 3.5f;
        const battle_scene::BattleInputs corridor{&data->OutlineColors(), scenery, &torchlit};
        battle_scene::BuildCorridor(corridor);
        battle_scene::BuildTorches(corridor);
    }

    // A red glow flickers at the crypt's door, where the mummies come from. It
    // lights the far end only, so a flicker redraws that end, not the window.
    engine::GameObject* lamp = engine::GameObject::Create("RedLight");
    lamp->transform()->setPosition({0.0f, 3.0f, layout.corridor.EndWallZ - 2.0f});
    auto* light = lamp->AddComponent<engine::Light>();
    light->setColor(Color(1.0f, 0.15f, 0.1f, 1.0f));
    light->setRange(7.0f);
    auto* flicker = lamp->AddComponent<RedLightFlicker>();
    flicker->m_PointLight = light;
    flicker->minFlickerInterval = 0.15f;
    flicker->maxFlickerInterval = 0.9f;

    // The path's local y runs along the floor away from the camera, so the
    // march's positions are distances down the corridor.
    engine::GameObject* path = engine::GameObject::Create("MenuMummies");
    path->transform()->setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* march = path->AddComponent<MenuMummyAnimation>();
    march->animationTime = 5.0f;
    march->exitScreenTime = 2.0f;
    march->delayBetweenMonsters = 1.4f;
    march->finalScale = 1.0f;
    // From just before the end wall's door to behind the camera.
    march->startYPosition = layout.corridor.EndWallZ - 1.0f;
    march->endYPosition = 2.0f;
    march->exitScreenYPosition = -1.5f;
    march->scaleEaseType = engine::Ease::OutQuad;
    march->moveEaseType = engine::Ease::Linear;
    const auto walk = WalkOnly();
    for (float lane : kLanes) {
        engine::GameObject* mummy = engine::GameObject::Create("Mummy", path->transform());
        mummy->transform()->setLocalPosition({lane, 0.0f, 0.0f});
        const MummyFigure figure = BuildMummyFigure(*mummy, walk);
        // The march runs in real time; so do the figures' steps.
        figure.animator->setUpdateMode(engine::Animator::UpdateMode::UnscaledTime);
        march->monstersArray.emplace_back(mummy);
    }
}

}  // namespace Korvane::Cryptsum
