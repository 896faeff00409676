#include "scenes/MenuWorld.h"

#include <memory>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/RenderSettings.h"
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

    engine::GameObject* lamp = engine::GameObject::Create("RedLight");
    lamp->transform()->setPosition({0.0f, 3.0f, 2.0f});
    auto* light = lamp->AddComponent<engine::Light>();
    light->setColor(Color(1.0f, 0.15f, 0.1f, 1.0f));
    light->setRange(14.0f);
    lamp->AddComponent<RedLightFlicker>()->m_PointLight = light;

    // The path's local y runs along the floor away from the camera, so the
    // march's positions are distances down the corridor.
    engine::GameObject* path = engine::GameObject::Create("MenuMummies");
    path->transform()->setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* march = path->AddComponent<MenuMummyAnimation>();
    march->animationTime = 5.0f;
    march->exitScreenTime = 2.0f;
    march->delayBetweenMonsters = 1.4f;
    march->finalScale = 1.0f;
    march->startYPosition = 22.0f;
    march->endYPosition = 2.0f;
    march->exitScreenYPosition = -4.5f;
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
