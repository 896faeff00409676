/*
 * Assembles a fixed corridor scene from engine components, with no game data behind it.
 * BuildDemoScene places the camera, sets fog and ambient light, then lays out the corridor, the
 * monsters, the effects and last the interface. The helpers create objects with their components,
 * and several return a component so that the caller can add a texture, a role or a fill. Places
 * and colours are constants, so the same monster count builds the same scene again. Fog and
 * ambient light go into static render settings, not into an object of the scene.
 */
#include "DemoScene.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/RectTransform.h"
#include "engine/RenderSettings.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

namespace platform::sdl::testing {

namespace {

using engine::Color;
using glm::vec2;
using glm::vec3;

// Each call makes its own material, named after the object, so a texture or accent colour set
// later through the returned renderer changes this mesh alone, even where several share a name, as
// the two walls do.
engine::MeshRenderer* Mesh(const std::string& name, const std::string& mesh, vec3 position,
                           vec3 scale, Color color, vec3 euler = {0, 0, 0}) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->setPosition(position);
    o->transform()->setLocalScale(scale);
    o->transform()->setLocalEulerAngles(euler);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->setMesh(mesh);
    auto m = std::make_shared<engine::Material>("Standard", name);
    m->setColor(color);
    r->setSharedMaterial(m);
    return r;
}

void PointLight(vec3 position, Color color, float intensity, float range) {
    engine::GameObject* o = engine::GameObject::Create("Light");
    o->transform()->setPosition(position);
    auto* l = o->AddComponent<engine::Light>();
    l->setColor(color);
    l->setIntensity(intensity);
    l->setRange(range);
}

// The state names are a contract with PoseOf and with the strings given to Monster. A state added
// here without a line in PoseOf would be drawn walking, since that is the fallback there.
std::shared_ptr<engine::AnimatorController> MonsterController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Walk").AddState("Knockback", 0.45f, false).AddState("Attack").AddState("Victory");
    c->AddState("Defeated", 0.6f, false);
    return c;
}

// The figure's pose for each of the demo controller's states.
engine::FigurePose PoseOf(const std::string& state) {
    if (state == "Knockback") return engine::FigurePose::Knockback;
    if (state == "Attack") return engine::FigurePose::Attack;
    if (state == "Victory") return engine::FigurePose::Victory;
    if (state == "Defeated") return engine::FigurePose::Defeated;
    return engine::FigurePose::Walk;
}

void Monster(vec3 position, Color outline, int shields, const std::string& state, bool glow,
             float dissolve) {
    // Built on the first call and shared by all monsters; what differs between them, the state and
    // the materials, is set on each one's own components.
    static const auto controller = MonsterController();
    engine::GameObject* o = engine::GameObject::Create("Monster");
    o->setLayer(7);
    o->transform()->setPosition(position);
    auto* animator = o->AddComponent<engine::Animator>();
    animator->setController(controller);
    animator->Play(state);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->setMesh("Monster");
    r->setRole(engine::RenderRole::MonsterBody);
    // The pose is set once from the starting state; nothing here changes it afterwards if the
    // animator moves on to another state.
    r->setFigurePose(PoseOf(state));
    // A fresh body material for each monster keeps the glow and the dissolve of one from showing
    // on the others.
    auto body = std::make_shared<engine::Material>("Standard", "MummyBody");
    if (glow) body->EnableKeyword("_EMISSION");
    body->SetFloat("DissolveAmount", dissolve);
    auto line = std::make_shared<engine::Material>("Outline", "MummyOutline");
    line->setColor(outline);
    const float thickness[5] = {0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    // More shields give a thicker outline: 3 shields pick index 2, thickness 0.04. The clamp keeps
    // the index within the array, so 0 shields count as 1 and 9 as 5.
    line->SetFloat("Thickness", thickness[std::clamp(shields, 1, 5) - 1]);
    line->SetFloat("NewAlphaClip", 0.5f);
    r->setSharedMaterials({body, line});
    // The eyes are a child of the monster, so they follow its transform and need no position of
    // their own.
    engine::GameObject* eyes = engine::GameObject::Create("MummyEyes", o->transform());
    auto* eyesMesh = eyes->AddComponent<engine::MeshRenderer>();
    eyesMesh->setMesh("MonsterEyes");
    eyesMesh->setRole(engine::RenderRole::MonsterEyes);
}

// The particles live as long as one cycle and the system loops, so the effect keeps coming back
// however long the scene runs. The two uses below differ only in name, place, colour and duration.
void Effect(const std::string& name, vec3 position, Color color, float duration) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->setPosition(position);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->setDuration(duration);
    ps->setLoop(true);
    ps->setStartLifetime(duration);
    ps->setStartColor(color);
    o->AddComponent<engine::ParticleSystemRenderer>();
}

// Anchors are fractions of the parent's rectangle. When they span an area, the default zero
// sizeDelta makes the element fill it exactly; when both are the same point, as for the timer,
// sizeDelta is the size itself, there 90 by 90.
engine::RectTransform* Element(engine::Transform* parent, const std::string& name, vec2 anchorMin,
                               vec2 anchorMax, vec2 sizeDelta = {0, 0}, vec2 position = {0, 0}) {
    engine::GameObject* o = engine::RectTransform::CreateObject(name, parent);
    auto* rt = o->GetComponent<engine::RectTransform>();
    rt->setAnchors(anchorMin, anchorMax);
    rt->setSizeDelta(sizeDelta);
    rt->setAnchoredPosition(position);
    return rt;
}

engine::Image* Panel(engine::RectTransform* rt, Color color, const std::string& sprite) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->setColor(color);
    image->setSprite(sprite);
    return image;
}

// The text stretches over its whole parent, so it must not be a raycast target, or it could take
// the pointer from the button beneath it.
engine::Text* Label(engine::Transform* parent, const std::string& text, float size, Color color) {
    auto* rt = Element(parent, "Label", {0, 0}, {1, 1});
    auto* label = rt->gameObject()->AddComponent<engine::Text>();
    label->setText(text);
    label->setFontSize(size);
    label->setColor(color);
    label->setRaycastTarget(false);
    return label;
}

void Interface() {
    engine::GameObject* canvasObject = engine::RectTransform::CreateObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    engine::Transform* root = canvasObject->transform();

    // This covers the whole canvas and so must not catch the pointer either.
    Panel(Element(root, "DangerTint", {0, 0}, {1, 1}), Color(0.4f, 0, 0, 0.18f), "")
        ->setRaycastTarget(false);

    auto* top = Element(root, "TopBar", {0.03f, 0.93f}, {0.97f, 0.985f});
    Panel(top, Color(0.08f, 0.07f, 0.1f, 0.85f), "ui/rounded");
    auto* time = Label(top, "<b>00:42</b>", 54, Color(0.95f, 0.9f, 0.8f));
    time->setAlignment(engine::TextAnchor::MiddleLeft);
    // Moves only the left edge in, so the left-aligned time starts 30 units inside the bar.
    time->rectTransform()->setOffsetMin({30, 0});
    auto* timer = Element(top, "Timer", {1, 0.5f}, {1, 0.5f}, {90, 90}, {-70, 0});
    Panel(timer, Color(0.2f, 0.2f, 0.25f, 1), "ui/circle");
    auto* fill = Panel(Element(timer->transform(), "Fill", {0, 0}, {1, 1}),
                       Color(0.95f, 0.75f, 0.2f), "ui/circle");
    // The fill method and amount apply to the filled image type. An amount of 0.7 shows 252 of the
    // circle's 360 degrees, leaving the darker disc behind visible in the rest.
    fill->setType(engine::Image::Type::Filled);
    fill->setFillMethod(engine::Image::FillMethod::Radial360);
    fill->setFillOrigin(2);
    fill->setFillAmount(0.7f);

    // A toggle with its tick, beside the timer.
    auto* toggleBox = Element(top, "SoundToggle", {1, 0.5f}, {1, 0.5f}, {70, 70}, {-170, 0});
    auto* toggleImage = Panel(toggleBox, Color(0.25f, 0.23f, 0.3f), "ui/rounded:12");
    // The tick takes the middle 70 percent of the box, 49 of its 70 units. It has no sprite; the
    // role set below says what it is.
    auto* tick = Panel(Element(toggleBox->transform(), "Checkmark", {0.15f, 0.15f}, {0.85f, 0.85f}),
                       Color(0.4f, 0.9f, 0.45f), "");
    tick->setRole(engine::ImageRole::Check);
    auto* toggle = toggleBox->gameObject()->AddComponent<engine::Toggle>();
    toggle->setTargetGraphic(toggleImage);
    toggle->setGraphic(tick);

    auto* question = Element(root, "Questions", {0.06f, 0.36f}, {0.94f, 0.44f});
    Panel(question, Color(0.1f, 0.09f, 0.13f, 0.9f), "ui/rounded");
    // One string mixes colour, superscript, bold and size tags. The two escaped bytes are the
    // division sign in UTF-8, and the space after them matters: a hex escape runs on through hex
    // digits, so a 4 placed directly behind would become part of it.
    Label(
        question,
        "<color=#8fe88f>3<sup>4</sup> + 7 = </color><b>88</b>   <size=40>12 \xC3\xB7 4 = ?</size>",
        64, Color(1, 1, 1));

    auto* banner = Element(root, "SuddenDeath", {0.15f, 0.62f}, {0.85f, 0.7f});
    Panel(banner, Color(0.8f, 0.05f, 0.05f, 0.9f), "ui/pill");
    banner->setLocalEulerAngles({0.0f, 0.0f, 4.0f});  // tilted, to show turned shapes and text
    Label(banner, "<b>SUDDEN DEATH  27</b>", 60, Color(1, 1, 1));

    auto* pad = Element(root, "Keyboard", {0.04f, 0.02f}, {0.96f, 0.34f});
    Panel(pad, Color(0.06f, 0.05f, 0.08f, 0.92f), "ui/rounded");
    const char* keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "OK"};
    for (int i = 0; i < 12; ++i) {
        const int row = i / 3, col = i % 3;
        // Rows count down from the top while anchors grow upwards, hence the minus. Key "8" is i =
        // 7, row 2, column 1: it spans 0.35 to 0.65 across and 0.27 to 0.48 up. The steps exceed
        // the key size by 0.02 across and 0.035 up, which leaves the gaps.
        auto* key = Element(pad->transform(), std::string("Key") + keys[i],
                            {0.03f + col * 0.32f, 0.76f - row * 0.245f},
                            {0.03f + col * 0.32f + 0.3f, 0.76f - row * 0.245f + 0.21f});
        auto* image =
            Panel(key, i == 9 ? Color(0.55f, 0.2f, 0.2f) : Color(0.24f, 0.22f, 0.3f), "ui/rounded");
        auto* button = key->gameObject()->AddComponent<engine::Button>();
        button->setTargetGraphic(image);
        // The last key, "OK", is disabled so that a button in that state is on view as well.
        if (i == 11) button->setInteractable(false);
        Label(key->transform(), keys[i], 64, Color(0.96f, 0.93f, 0.85f));
    }
}

}  // namespace

// The scene argument is not used: the objects come from the static Create calls. CopiedTargetTest
// calls this from the harness's load callback.
void BuildDemoScene(engine::Scene&, int monsters) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform()->setPosition({0.0f, 2.3f, -6.5f});
    cameraObject->transform()->setLocalEulerAngles({9.0f, 0.0f, 0.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->setFieldOfView(62.0f);
    camera->setBackgroundColor(Color(0.02f, 0.02f, 0.03f));

    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
    engine::RenderSettings::setFogDensity(0.075f);
    engine::RenderSettings::setFogColor(Color(0.03f, 0.03f, 0.05f));
    engine::RenderSettings::setAmbientLight(Color(0.22f, 0.2f, 0.24f));

    // With a cube of unit size the corridor runs from z = -7, just behind the camera at -6.5, to
    // 29, past the door at 27. The floor's top lies at y = 0, where the monsters stand, and its
    // edges at x = 2.5 either way meet the walls' inner faces.
    const float length = 36.0f, centre = 11.0f;
    auto* floor =
        Mesh("Floor", "Cube", {0, -0.1f, centre}, {5.0f, 0.2f, length}, Color(0.45f, 0.4f, 0.35f));
    floor->sharedMaterial()->SetTexture("_MainTex", "stone");
    for (float side : {-1.0f, 1.0f}) {
        auto* wall = Mesh("Wall", "Cube", {side * 2.6f, 2.0f, centre}, {0.2f, 4.2f, length},
                          Color(0.42f, 0.36f, 0.3f));
        wall->sharedMaterial()->SetTexture("_MainTex", "brick");
    }
    Mesh("Roof", "Cube", {0, 4.1f, centre}, {5.4f, 0.2f, length}, Color(0.25f, 0.22f, 0.22f));
    // Gives four arches, at z = -2, 5, 12 and 19; 26 is already excluded.
    for (float z = -2.0f; z < 26.0f; z += 7.0f) {
        auto* arch =
            Mesh("Arch", "Arch", {0, 0, z}, {1.67f, 1.37f, 1.0f}, Color(0.5f, 0.45f, 0.4f));
        arch->sharedMaterial()->SetColor("_AccentColor", Color(0.48f, 0.43f, 0.38f));
    }
    // Starting at 1.5 with the same step puts each pair of torches halfway between arches, or 3.5
    // beyond the last one.
    for (float z = 1.5f; z < 26.0f; z += 7.0f) {
        for (float side : {-1.0f, 1.0f}) {
            Mesh("Torch", "Torch", {side * 2.48f, 2.0f, z}, {1.3f, 1.3f, 1.3f},
                 Color(0.35f, 0.22f, 0.12f), {0.0f, side * 90.0f, 0.0f});
            // The light sits 0.28 nearer the middle than its torch and 0.6 higher, clear of the
            // wall, so that it falls on the wall's inner face.
            PointLight({side * 2.2f, 2.6f, z}, Color(1.0f, 0.62f, 0.32f), 1.7f, 6.5f);
        }
    }
    auto* door =
        Mesh("ExitDoor", "Door", {0, 0, 27.0f}, {1.25f, 1.2f, 1.0f}, Color(0.45f, 0.28f, 0.15f));
    door->setRole(engine::RenderRole::Door);
    door->sharedMaterial()->SetColor("_AccentColor", Color(0.5f, 0.47f, 0.44f));
    PointLight({0, 3.0f, 25.5f}, Color(0.5f, 0.75f, 1.0f), 2.2f, 7.0f);

    const Color outlines[5] = {Color(0.2f, 0.9f, 0.3f), Color(0.95f, 0.3f, 0.25f),
                               Color(0.3f, 0.6f, 1.0f), Color(1.0f, 0.8f, 0.2f),
                               Color(0.8f, 0.35f, 1.0f)};
    // The showcase: one monster per pose near the player.
    Monster({-1.3f, 0, 0.5f}, outlines[0], 5, "Walk", false, 0.0f);
    Monster({1.2f, 0, 2.0f}, outlines[1], 2, "Knockback", true, 0.0f);
    Monster({0.0f, 0, 4.5f}, outlines[2], 3, "Attack", false, 0.0f);
    Monster({-1.1f, 0, 7.5f}, outlines[3], 1, "Defeated", false, 0.45f);
    Monster({1.1f, 0, 9.0f}, outlines[4], 4, "Victory", false, 0.0f);
    for (int i = 0; i < monsters; ++i) {
        // Three columns at x = -1.4, 0 and 1.4, each monster 1.3 further back than the one before.
        // With 5 monsters the last stands at x = 0, z = 16.2. Up to 13 stay in front of the door,
        // the thirteenth at z = 26.6; a count of zero or less adds none.
        Monster({-1.4f + float(i % 3) * 1.4f, 0, 11.0f + float(i) * 1.3f}, outlines[i % 5],
                1 + i % 5, "Walk", false, 0.0f);
    }
    // Same place and colour as the glowing monster in the knockback pose, so the strike appears to
    // hit it; move both together.
    Effect("LightningVFX", {1.2f, 0, 2.0f}, outlines[1], 0.5f);
    Effect("ShockwaveVFX", {0.0f, 1.0f, -1.0f}, Color(0.6f, 0.85f, 1.0f, 0.9f), 0.8f);
    Interface();
}

}  // namespace platform::sdl::testing
