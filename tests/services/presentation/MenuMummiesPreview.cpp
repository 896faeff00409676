// Draws the marching menu mummies behind a bare menu with the game's renderer on
// a software renderer over a surface (no window), writes PNGs a few moments into
// the march, then times frames: a tool for looking at the menu's backdrop and
// what it costs, not a test.
//   menu_mummies_preview [out-prefix] [width height] [frames]
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/RenderSettings.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sdl/WorldRenderer.h"
#include "services/presentation/MenuMummyAnimation.h"
#include "services/presentation/RedLightFlicker.h"
#include "support/SceneHarness.h"

namespace {

using engine::Color;

// A mummy as the menu needs it: the figure (mesh "Mummy" with body and outline
// materials), its walk from the animator, glowing eyes; no battle parts.
engine::GameObject* MenuMummy(engine::Transform* path, float lane) {
    // Built on the first call and then shared by every mummy, while the materials below are made
    // anew each time, so recolouring one mummy leaves the others as they are.
    static const auto walk = [] {
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddState("Walk", 1.0f, true);
        return controller;
    }();
    engine::GameObject* root = engine::GameObject::Create("Mummy", path);
    root->transform()->setLocalPosition({lane, 0.0f, 0.0f});
    auto* animator = root->AddComponent<engine::Animator>();
    animator->setController(walk);
    // Puts the walk on unscaled time, the same clock main waits on before each picture.
    animator->setUpdateMode(engine::Animator::UpdateMode::UnscaledTime);
    auto body = std::make_shared<engine::Material>("Standard", "MummyBody");
    body->SetColor("_Color", Color(0.85f, 0.8f, 0.65f, 1.0f));
    auto outline = std::make_shared<engine::Material>("Outline", "MummyOutline");
    outline->SetFloat("NewAlphaClip", 0.5f);
    auto* mesh = root->AddComponent<engine::SkinnedMeshRenderer>();
    mesh->setMesh("Mummy");
    mesh->setSharedMaterials({body, outline});
    // A child of the figure, so the eyes move and grow with it during the march. One cube, more
    // than four times as wide as it is high, makes a single glowing strip.
    engine::GameObject* eyes = engine::GameObject::Create("Eyes", root->transform());
    eyes->transform()->setLocalPosition({0.0f, 1.65f, -0.3f});
    eyes->transform()->setLocalScale({0.35f, 0.08f, 0.05f});
    auto* eyesMesh = eyes->AddComponent<engine::MeshRenderer>();
    eyesMesh->setMesh("Cube");
    // Unlit, so the strip keeps its colour whatever the red lamp is doing.
    auto glow = std::make_shared<engine::Material>("Unlit", "MummyEyes");
    glow->SetColor("_Color", Color(1.0f, 0.85f, 0.2f, 1.0f));
    eyesMesh->setSharedMaterial(glow);
    return root;
}

void BuildMenu(engine::Scene&) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform()->setPosition({0.0f, 1.6f, -6.0f});
    cameraObject->transform()->setLocalEulerAngles({6.0f, 0.0f, 0.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->setFieldOfView(55.0f);
    camera->setBackgroundColor(Color(0.02f, 0.02f, 0.03f, 1.0f));
    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
    engine::RenderSettings::setFogDensity(0.06f);
    // Same colour as the camera background, so distant mummies melt into the backdrop instead of
    // standing out as silhouettes. Exponential fog leaves exp(-density * distance) of the figure's
    // own colour: at the start line, 28 units from the camera, exp(-1.68) is about 0.19; at the
    // end line, 8 units away, exp(-0.48) is about 0.62. Change both colours together.
    engine::RenderSettings::setFogColor(Color(0.02f, 0.02f, 0.03f, 1.0f));
    engine::RenderSettings::setAmbientLight(Color(0.22f, 0.2f, 0.24f, 1.0f));

    engine::GameObject* lamp = engine::GameObject::Create("Red light");
    lamp->transform()->setPosition({0.0f, 3.0f, 2.0f});
    auto* light = lamp->AddComponent<engine::Light>();
    light->setColor(Color(1.0f, 0.15f, 0.1f, 1.0f));
    light->setRange(14.0f);
    // Varies the lamp's intensity as time passes, so the brightness in each picture depends on the
    // moment it is taken.
    lamp->AddComponent<RedLightFlicker>();

    // The path: its local y runs along the floor away from the camera (+z), so
    // the march's y positions are distances down the corridor.
    engine::GameObject* path = engine::GameObject::Create("Menu mummies");
    path->transform()->setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* march = path->AddComponent<MenuMummyAnimation>();
    // One mummy's cycle is 5 + 2 = 7 s. With five mummies set off 1.4 s apart, the fifth starts at
    // 5.6 s and the first begins again at 7 s, another 1.4 s later, so the stream has no gap.
    // Changing the times, the delay or the number of lanes breaks that spacing.
    march->animationTime = 5.0f;
    march->exitScreenTime = 2.0f;
    march->delayBetweenMonsters = 1.4f;
    march->finalScale = 1.0f;
    march->startYPosition = 22.0f;
    march->endYPosition = 2.0f;
    march->exitScreenYPosition = -4.5f;
    march->scaleEaseType = engine::Ease::OutQuad;
    march->moveEaseType = engine::Ease::Linear;
    // Sideways offsets; the path is turned about x only, so they stay world x positions. Their
    // order is the order of setting off.
    const float lanes[] = {-1.6f, 0.9f, -0.4f, 1.8f, -1.9f};
    for (float lane : lanes) march->monstersArray.push_back(MenuMummy(path->transform(), lane));

    engine::GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* title = engine::RectTransform::CreateObject("Title", canvas->transform());
    auto* rect = title->GetComponent<engine::RectTransform>();
    // With a zero size delta the title fills exactly its anchor box: the full width and 12% of the
    // height, 96 units on a canvas 800 high.
    rect->setAnchors({0.0f, 0.8f}, {1.0f, 0.92f});
    rect->setSizeDelta({0.0f, 0.0f});
    auto* text = title->AddComponent<engine::Text>();
    text->setText("<b>CRYPTSUM</b>");
    text->setFontSize(120.0f);
    text->setColor(Color(0.95f, 0.85f, 0.55f, 1.0f));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "menu-mummies";
    // Width and height count only as a pair: with just one of them given, argc is 3 and both keep
    // their defaults. The frame count needs all the arguments before it.
    const int width = argc > 3 ? std::atoi(argv[2]) : 450;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    const int frames = argc > 4 ? std::atoi(argv[4]) : 600;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    // One check covers both steps, since SDL also returns a null renderer when it is given a null
    // surface.
    if (!surface || !renderer) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    {
        // The scope makes the harness and the scene renderer go before the SDL renderer they draw
        // with is destroyed. The fixed 1/60 s step keeps simulated time apart from how long
        // drawing takes.
        engine::testing::SceneHarness harness(1.0 / 60.0, {float(width), float(height)});
        platform::sdl::SceneRenderer scene(renderer);
        scene.InstallTextMeasurer();
        harness.Load("Menu", BuildMenu);
        // Must ascend, as the same scene just runs on from one picture to the next. At 2 s two
        // mummies are under way, at 5 s the first reaches the end line, and at 9 s it is 2 s into
        // its second cycle.
        for (int seconds : {2, 5, 9}) {
            harness.StepUntil([&] { return engine::Time::unscaledTime() >= float(seconds); },
                              100000);
            scene.Draw(width, height);
            const std::string out = prefix + "-" + std::to_string(seconds) + "s.png";
            IMG_SavePNG(surface, out.c_str());
            std::printf("wrote %s\n", out.c_str());
        }
        using Clock = std::chrono::steady_clock;
        double stepMs = 0.0, drawMs = 0.0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            harness.StepFrames(1);
            const auto t1 = Clock::now();
            SDL_RenderClear(renderer);
            scene.Draw(width, height);
            // SDL may queue draw commands, so the flush brings their execution inside the measured
            // interval.
            SDL_RenderFlush(renderer);
            const auto t2 = Clock::now();
            stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        // Zero frames skip the loop, and dividing by 1 then prints zeros instead of dividing by
        // zero.
        const double n = frames > 0 ? frames : 1;
        std::printf(
            "%dx%d: %.3f ms per frame (engine step %.3f, drawing %.3f), %zu world "
            "triangles\n",
            width, height, (stepMs + drawMs) / n, stepMs / n, drawMs / n,
            scene.world().triangleCount());
    }
    // The renderer draws into the surface, so it has to be destroyed first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
