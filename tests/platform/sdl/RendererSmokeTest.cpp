// Draws small scenes with the game's renderer into a software renderer over a
// surface (no display needed) and checks what landed in the pixels. Each case
// runs twice: through SDL's own drawing calls, and with the game's pixel
// loops writing the surface directly (as the window does without a GPU).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/RenderSettings.h"
#include "engine/Text.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpanFill.h"
#include "platform/sdl/UiRenderer.h"
#include "support/SceneHarness.h"

namespace {

using engine::Color;
using glm::vec2;
using glm::vec3;

// Several tests use pixel positions worked out from this size, so changing it means working them
// out again. The label's anchors 0.1 to 0.9 across and 0.4 to 0.5 up, for example, give x 45 to
// 405 and y 400 to 480 from the top.
constexpr int kWidth = 450;
constexpr int kHeight = 800;

struct Rgb {
    int r, g, b;
};

class RendererSmokeTest : public ::testing::TestWithParam<bool> {
  protected:
    RendererSmokeTest() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (GetParam()) platform::sdl::SetDirectTarget(renderer_, surface_);
        harness_ = std::make_unique<engine::testing::SceneHarness>(
            1.0 / 60.0, vec2(float(kWidth), float(kHeight)));
        scene_ = std::make_unique<platform::sdl::SceneRenderer>(renderer_);
        scene_->InstallTextMeasurer();
    }
    // The members would otherwise be destroyed after this body, when the SDL renderer is already
    // gone, so they are reset by hand first. The direct target is cleared in both cases, also
    // where none was set, while the renderer still exists.
    ~RendererSmokeTest() override {
        scene_.reset();
        harness_.reset();
        platform::sdl::SetDirectTarget(renderer_, nullptr);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    // Builds the scene, lets two frames pass so that it has been updated before it is drawn, and
    // leaves the finished picture in surface_. A test may call it again for another scene; the
    // harness and the scene renderer stay the same.
    void Load(engine::SceneBuilder builder) {
        harness_->Load("Smoke", std::move(builder));
        harness_->StepFrames(2);
        scene_->Draw(kWidth, kHeight);
        // SDL may hold draw calls in a queue; the pixels are read straight from the surface, so
        // they must have been carried out first.
        SDL_RenderFlush(renderer_);
        // SMOKE_DUMP=folder saves each test's picture there, to look at.
        if (const char* dump = std::getenv("SMOKE_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            scene_->SaveScreenshot(std::string(dump) + "/" + info->name() + ".png", kWidth,
                                   kHeight);
        }
    }
    // Draws the current scene again.
    void Redraw() {
        // No frame is stepped here, so animation and time stand still and only what the test
        // changed since the last drawing can alter the picture.
        scene_->Draw(kWidth, kHeight);
        SDL_RenderFlush(renderer_);
    }
    // Every pixel of the picture, to compare two pictures exactly.
    std::vector<Uint32> Picture() const {
        std::vector<Uint32> out;
        for (int y = 0; y < kHeight; ++y) {
            // Rows are found by the pitch, which is in bytes and may be larger than the 1800 that
            // 450 pixels take; copying row by row keeps any padding out of the comparison.
            const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
            out.insert(out.end(), reinterpret_cast<const Uint32*>(row),
                       reinterpret_cast<const Uint32*>(row) + kWidth);
        }
        return out;
    }
    // x from the left, y from the top.
    Rgb Pixel(int x, int y) const {
        // There is no bounds check: x must be in 0 to 449 and y in 0 to 799. The cast below relies
        // on the surface's 32 bits a pixel.
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        Uint8 r, g, b;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &r, &g, &b);
        return {r, g, b};
    }
    template <class Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        // The right and bottom limits are not included, so a rectangle may end at kWidth or
        // kHeight, but it must not start below zero.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(Pixel(x, y)) ? 1 : 0;
        return n;
    }
    // The screen point (x from the left, y from the top) of a world point.
    static vec2 OnScreen(vec3 world) {
        // The camera gives y from the bottom, so it is turned over to match Pixel. It needs the
        // main camera, so call it after Load.
        const vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, float(kHeight) - s.y};
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::testing::SceneHarness> harness_;
    std::unique_ptr<platform::sdl::SceneRenderer> scene_;
};

// Each call makes a material of its own, so recolouring or scrolling one object leaves the others
// as they were. The object is also named after its mesh.
engine::MeshRenderer* Mesh(const std::string& mesh, vec3 position, vec3 scale, Color color) {
    engine::GameObject* o = engine::GameObject::Create(mesh);
    o->transform()->setPosition(position);
    o->transform()->setLocalScale(scale);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->setMesh(mesh);
    auto m = std::make_shared<engine::Material>();
    m->setColor(color);
    r->setSharedMaterial(m);
    return r;
}

void Camera() {
    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    // The tag is what lets engine::Camera::main() find this camera, which OnScreen depends on. The
    // black background keeps empty pixels out of the tests' colour counts.
    camera->setTag("MainCamera");
    camera->AddComponent<engine::Camera>()->setBackgroundColor(Color(0, 0, 0, 1));
    // Lit only by a white ambient, so a surface shows its own colour unfogged.
    engine::RenderSettings::setAmbientLight(Color(1, 1, 1, 1));
}

engine::RectTransform* Element(engine::Transform* parent, vec2 anchorMin, vec2 anchorMax) {
    auto* rt = engine::RectTransform::CreateObject("Element", parent)
                   ->GetComponent<engine::RectTransform>();
    rt->setAnchors(anchorMin, anchorMax);
    // With no size added, the rectangle is just the span between its anchors: 0.1 to 0.5 of a 450
    // wide parent is x 45 to 225. Where both anchors are the same point, a caller sets the size
    // delta afterwards and that is the whole size.
    rt->setSizeDelta({0, 0});
    return rt;
}

TEST_P(RendererSmokeTest, FogDarkensWithDistanceAndTheFloorUnderTheCameraIsClipped) {
    Load([](engine::Scene&) {
        Camera();
        engine::RenderSettings::setFog(true);
        engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
        engine::RenderSettings::setFogDensity(0.15f);
        engine::RenderSettings::setFogColor(Color(0, 0, 0, 1));
        Mesh("Quad", {-0.5f, 0.0f, 3.0f}, {1, 1, 1}, Color(1, 1, 1, 1));
        Mesh("Quad", {1.5f, 0.0f, 12.0f}, {1, 1, 1}, Color(1, 1, 1, 1));
        // A floor reaching behind the camera: only its part in front is drawn.
        Mesh("Plane", {0.0f, -1.0f, 0.0f}, {1, 1, 1}, Color(0, 0, 1, 1));
    });
    const vec2 nearPoint = OnScreen({-0.5f, 0.0f, 3.0f});
    const vec2 farPoint = OnScreen({1.5f, 0.0f, 12.0f});
    const Rgb nearColor = Pixel(int(nearPoint.x), int(nearPoint.y));
    const Rgb farColor = Pixel(int(farPoint.x), int(farPoint.y));
    // exp(-0.15 * 3) and exp(-0.15 * 12) of white.
    EXPECT_NEAR(nearColor.r, 163, 12);
    // Of 255 that is 162.6 and 42.2. Measured in a straight line from the origin the quads are at
    // 3.04 and 12.09 instead, which gives 161.6 and 41.6, so the slack of 12 accepts either way of
    // measuring distance.
    EXPECT_NEAR(farColor.r, 42, 12);
    // Near the bottom edge the view meets the floor close to the camera, where little fog lies on
    // it. Strong blue with almost no red shows that the plane's front part survived though the
    // plane also runs behind the eye.
    const Rgb floor = Pixel(kWidth / 2, kHeight - 5);
    EXPECT_GT(floor.b, 100);
    EXPECT_LT(floor.r, 10);
}

TEST_P(RendererSmokeTest, MonsterShowsItsOutlineColourAndGlowingEyes) {
    Load([](engine::Scene&) {
        Camera();
        engine::GameObject* monster = engine::GameObject::Create("Monster");
        monster->transform()->setPosition({0.0f, -1.0f, 4.0f});
        auto* r = monster->AddComponent<engine::MeshRenderer>();
        r->setMesh("Monster");
        r->setRole(engine::RenderRole::MonsterBody);
        auto body = std::make_shared<engine::Material>("Standard", "Body");
        auto outline = std::make_shared<engine::Material>("Outline", "Outline");
        outline->setColor(Color(1, 0, 1, 1));
        outline->SetFloat("Thickness", 0.06f);
        outline->SetFloat("NewAlphaClip", 0.5f);
        // The order matters: the outline is the second material, and the test reaches it by index
        // 1 further down.
        r->setSharedMaterials({body, outline});
    });
    const vec2 feet = OnScreen({0.0f, -1.0f, 4.0f});
    const vec2 head = OnScreen({0.0f, 1.1f, 4.0f});
    const int x0 = int(feet.x) - 120, x1 = int(feet.x) + 120;
    // The head or feet may lie near the picture's edge, so the rows are clamped to what Pixel can
    // read. The columns need no clamp: the monster stands at x 0, the middle, so they run from
    // about 105 to 345.
    const int y0 = std::max(0, int(head.y) - 10), y1 = std::min(kHeight, int(feet.y) + 10);
    // The three colours can't be mistaken for one another where it matters: magenta needs green
    // under 60, while the other two need it over 120 and 190. The eye's limit on blue also keeps
    // white out.
    auto magenta = [](Rgb c) { return c.r > 200 && c.b > 200 && c.g < 60; };
    auto bandage = [](Rgb c) { return c.r > 150 && c.g > 120 && c.b > 80 && c.r > c.b + 30; };
    auto eye = [](Rgb c) { return c.r > 230 && c.g > 190 && c.b < 170; };
    EXPECT_GT(Count(x0, y0, x1, y1, magenta), 200);
    EXPECT_GT(Count(x0, y0, x1, y1, bandage), 2000);
    EXPECT_GT(Count(x0, y0, x1, int(head.y) + 60, eye), 4);

    // Hidden outline (alpha clip 1): no magenta left.
    auto* renderer = engine::FindObjectOfType<engine::MeshRenderer>();
    // The monster has the scene's one MeshRenderer, so the search can only find it. No frame is
    // stepped after the change; the renderer has to read the clip value when it draws.
    renderer->sharedMaterials()[1]->SetFloat("NewAlphaClip", 1.0f);
    scene_->Draw(kWidth, kHeight);
    SDL_RenderFlush(renderer_);
    EXPECT_EQ(Count(x0, y0, x1, y1, magenta), 0);
}

TEST_P(RendererSmokeTest, InterfaceDrawsTextFillsAndLinksAndHonoursGroupAlpha) {
    engine::Text* link = nullptr;
    engine::Text* wrapped = nullptr;
    Load([&](engine::Scene&) {
        Camera();
        engine::GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::Transform* root = canvas->transform();
        // A quarter of a radial fill from the top, clockwise: the top-right quadrant.
        auto* fill =
            Element(root, {0.1f, 0.7f}, {0.5f, 0.9f})->gameObject()->AddComponent<engine::Image>();
        fill->setColor(Color(1, 0, 0, 1));
        fill->setType(engine::Image::Type::Filled);
        fill->setFillMethod(engine::Image::FillMethod::Radial360);
        fill->setFillOrigin(2);
        fill->setFillAmount(0.25f);
        // White text on a black box.
        auto* label =
            Element(root, {0.1f, 0.4f}, {0.9f, 0.5f})->gameObject()->AddComponent<engine::Text>();
        // The two escaped bytes are the multiplication sign in UTF-8. The space after them is
        // needed: a hex escape takes in every hex digit that follows, so a 7 directly behind would
        // become part of it.
        label->setText("<b>42</b> = 6 \xC3\x97 7");
        label->setFontSize(80.0f);
        link =
            Element(root, {0.1f, 0.25f}, {0.9f, 0.35f})->gameObject()->AddComponent<engine::Text>();
        link->setText("read <link=\"rules\">the rules</link>");
        wrapped =
            Element(root, {0.1f, 0.1f}, {0.3f, 0.2f})->gameObject()->AddComponent<engine::Text>();
        wrapped->setText("many words that cannot fit on one narrow line");
        // A group at alpha 0 hides what is below it.
        auto* faded = Element(root, {0.6f, 0.7f}, {0.9f, 0.9f});
        // The image below is opaque green itself, so only the alpha of the group above it can make
        // it vanish.
        faded->gameObject()->AddComponent<engine::CanvasGroup>()->setAlpha(0.0f);
        Element(faded, {0, 0}, {1, 1})
            ->gameObject()
            ->AddComponent<engine::Image>()
            ->setColor(Color(0, 1, 0, 1));
    });
    // Fill: image spans x 45..225, y 80..240 (from the top).
    auto red = [](Rgb c) { return c.r > 200 && c.g < 40; };
    // The image's centre is (135, 160), and the four points lie one in each quarter. This one is
    // 35 right of the centre and 40 above it, about 41 degrees clockwise from the top, well inside
    // the 90 that an amount of 0.25 fills.
    EXPECT_TRUE(red(Pixel(170, 120)));   // top right
    EXPECT_FALSE(red(Pixel(100, 200)));  // bottom left
    EXPECT_FALSE(red(Pixel(100, 120)));  // top left
    EXPECT_FALSE(red(Pixel(170, 200)));  // bottom right
    // Text drawn in its box.
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(Count(45, 400, 405, 480, white), 100);
    // The faded group drew nothing.
    EXPECT_EQ(Count(280, 90, 400, 230, [](Rgb c) { return c.g > 40; }), 0);
    // The link's glyphs were reported back and are found under a pointer.
    ASSERT_EQ(link->linkRegions().size(), 1u);
    ASSERT_FALSE(link->linkRegions()[0].empty());
    // Regions are kept by link, then by rectangle, in the text's own coordinates, so the centre
    // has to be turned into a screen point before it can be looked up. The result is the link's
    // index, or -1 where there is none, as at the box's left edge.
    const engine::Rect region = link->linkRegions()[0][0];
    const vec2 centre = link->rectTransform()->LocalToScreenPoint(region.center());
    EXPECT_EQ(link->FindIntersectingLink(centre), 0);
    EXPECT_EQ(link->FindIntersectingLink(link->rectTransform()->LocalToScreenPoint(
                  {link->rectTransform()->rect().xMin() + 1.0f, region.center().y})),
              -1);
    // Layouts measure real, wrapped text.
    const float width = wrapped->rectTransform()->rect().width;
    const vec2 oneLine = wrapped->Measure(-1.0f);
    const vec2 inBox = wrapped->Measure(width);
    EXPECT_GT(oneLine.x, width);
    EXPECT_LE(inBox.x, width + 1.0f);
    EXPECT_GT(inBox.y, oneLine.y * 2.5f);
}

// A controller with two states whose names mean nothing to the renderer.
std::shared_ptr<engine::AnimatorController> TwoStates(const std::string& entry,
                                                      const std::string& other) {
    auto c = std::make_shared<engine::AnimatorController>();
    // No transitions are added, so a test moves to the second state by calling Play.
    c->AddState(entry).AddState(other);
    return c;
}

// A monster figure (with its eyes as a child) and a door and a plain box beside it.
struct World {
    engine::MeshRenderer* block = nullptr;
    engine::MeshRenderer* door = nullptr;
    engine::MeshRenderer* monster = nullptr;
    engine::MeshRenderer* eyes = nullptr;
};

World BuildWorld() {
    // Must come before the ambient light is set below: Camera() sets it to full white and would
    // undo the half light.
    Camera();
    engine::RenderSettings::setFog(false);
    // Half the light, so that lit and unlit surfaces differ.
    engine::RenderSettings::setAmbientLight(Color(0.5f, 0.5f, 0.5f, 1));
    World w;
    w.block = Mesh("Cube", {-1.6f, 1.0f, 6.0f}, {1, 1, 1}, Color(0.2f, 0.5f, 0.3f, 1));
    w.door = Mesh("Cube", {1.6f, 1.0f, 6.0f}, {1.2f, 2.0f, 0.2f}, Color(0.3f, 0.2f, 0.1f, 1));
    w.door->setRole(engine::RenderRole::Door);
    w.door->gameObject()->AddComponent<engine::Animator>()->setController(
        TwoStates("Shut", "Swung"));
    w.monster = Mesh("Monster", {0.0f, -1.0f, 4.0f}, {1, 1, 1}, Color(0.8f, 0.7f, 0.6f, 1));
    w.monster->setRole(engine::RenderRole::MonsterBody);
    w.monster->gameObject()->AddComponent<engine::Animator>()->setController(
        TwoStates("Walk", "Defeated"));
    engine::GameObject* eyes = engine::GameObject::Create("Eyes", w.monster->transform());
    // The eyes get no mesh, just a role and a material, so the role alone tells the renderer what
    // they are.
    w.eyes = eyes->AddComponent<engine::MeshRenderer>();
    w.eyes->setRole(engine::RenderRole::MonsterEyes);
    auto glow = std::make_shared<engine::Material>("Standard", "Glow");
    glow->setColor(Color(0.2f, 0.9f, 1.0f, 1));
    w.eyes->setSharedMaterial(glow);
    return w;
}

TEST_P(RendererSmokeTest, RenamingObjectsShadersAndAnimatorStatesLeavesThePictureAlone) {
    World w;
    Load([&](engine::Scene&) { w = BuildWorld(); });
    const std::vector<Uint32> before = Picture();
    // Names that once decided how things were drawn, each on the wrong object.
    const std::pair<engine::MeshRenderer*, const char*> renames[] = {
        {w.block, "Door"}, {w.door, "Wall"}, {w.monster, "particle cube"}, {w.eyes, "Body"}};
    for (const auto& [renderer, name] : renames) {
        renderer->gameObject()->setName(name);
        for (const auto& material : renderer->sharedMaterials()) {
            // In half light a surface wrongly taken for unlit would come out brighter, so a
            // renderer that went by the shader's name would change the picture.
            material->setShader("Unlit/Particles");
            material->setName("MummyEyes open");
        }
    }
    // The monster's animator enters a state named like a pose; its pose is its own.
    w.monster->gameObject()->GetComponent<engine::Animator>()->Play("Defeated");
    Redraw();
    // Compared inside EXPECT_TRUE, so a failure prints the message and not two lists of 360000
    // pixels.
    EXPECT_TRUE(Picture() == before) << "the picture changed with names alone";

    // What is declared does change it.
    w.monster->setFigurePose(engine::FigurePose::Defeated);
    Redraw();
    EXPECT_FALSE(Picture() == before);
}

TEST_P(RendererSmokeTest, ADoorShowsTheLightBeyondOnceItsAnimatorLeavesItsEntryState) {
    World w;
    Load([&](engine::Scene&) { w = BuildWorld(); });
    // Both points are on the front faces: the door is 0.2 deep around z 6, so its face is at 5.9,
    // and the block is 1 deep, so its face is at 5.5.
    const vec2 door = OnScreen({1.6f, 1.0f, 5.9f});
    const vec2 block = OnScreen({-1.6f, 1.0f, 5.5f});
    const Rgb closed = Pixel(int(door.x), int(door.y));
    // The door's red is 0.3, which is 76 of 255 even in full light, so a shut door stays well
    // under this limit and far from the 240 asked for once it is open.
    EXPECT_LT(closed.r, 120);
    // A plain box with an animator in the same state is not a door.
    w.block->gameObject()->AddComponent<engine::Animator>()->setController(
        TwoStates("Shut", "Swung"));
    const Rgb box = Pixel(int(block.x), int(block.y));
    for (auto* r : {w.door, w.block})
        r->gameObject()->GetComponent<engine::Animator>()->Play("Swung");
    // 90 frames at 60 a second, to give the door time to open before the picture is taken.
    harness_->StepSeconds(1.5);
    Redraw();
    const Rgb open = Pixel(int(door.x), int(door.y));
    EXPECT_GT(open.r, 240);
    EXPECT_GT(open.g, 200);
    const Rgb boxAfter = Pixel(int(block.x), int(block.y));
    EXPECT_EQ(boxAfter.r, box.r);
    EXPECT_EQ(boxAfter.g, box.g);
}

TEST_P(RendererSmokeTest, KeptSceneryFollowsEveryChangeAFreshRendererSees) {
    // Steady scenery is projected once and kept; whatever its picture depends
    // on (the camera, light, fog, colours, the tiles' scroll, the object's
    // place) must show as a renderer drawing it for the first time shows it.
    engine::MeshRenderer* floor = nullptr;
    engine::MeshRenderer* pillar = nullptr;
    engine::Light* light = nullptr;
    Load([&](engine::Scene&) {
        Camera();
        engine::RenderSettings::setAmbientLight(Color(0.3f, 0.3f, 0.3f, 1));
        engine::RenderSettings::setFog(true);
        engine::RenderSettings::setFogMode(engine::RenderSettings::FogMode::Exponential);
        engine::RenderSettings::setFogDensity(0.05f);
        engine::RenderSettings::setFogColor(Color(0.1f, 0.1f, 0.2f, 1));
        floor = Mesh("Plane", {0.0f, -1.0f, 8.0f}, {0.6f, 1, 2}, Color(0.6f, 0.5f, 0.4f, 1));
        floor->sharedMaterial()->SetTexture("_MainTex", "stone");
        pillar = Mesh("Pillar", {1.2f, -1.0f, 6.0f}, {1, 1, 1}, Color(0.5f, 0.5f, 0.6f, 1));
        Mesh("Quad", {-1.5f, 0.5f, 7.0f}, {1, 3, 6}, Color(0.4f, 0.6f, 0.4f, 1))
            ->transform()
            ->setRotation(glm::quat(glm::vec3(0.0f, glm::radians(-90.0f), 0.0f)));
        engine::GameObject* lamp = engine::GameObject::Create("Lamp");
        lamp->transform()->setPosition({0.0f, 0.5f, 5.0f});
        light = lamp->AddComponent<engine::Light>();
        light->setType(engine::Light::Type::Point);
        light->setColor(Color(1.0f, 0.7f, 0.4f, 1));
        light->setRange(6.0f);
        light->setIntensity(1.5f);
    });
    engine::Transform* camera = engine::Camera::main()->transform();
    // The changes add up: each is made on top of those before it and none is undone, so their
    // order is part of the test. The first does nothing, which checks a plain redraw from what was
    // kept.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"the tiles scroll less than a cell",
         [&] {
             // Offsets are set, not added: the next entry puts the scroll at 0.3, not 0.304.
             floor->sharedMaterial()->setMainTextureOffset({0.0f, 0.004f});
         }},
        {"the tiles scroll a cell",
         [&] {
             floor->sharedMaterial()->setMainTextureOffset({0.0f, 0.3f});
         }},
        {"the light dims", [&] { light->setIntensity(0.8f); }},
        {"the ambient light",
         [] { engine::RenderSettings::setAmbientLight(Color(0.5f, 0.4f, 0.3f, 1)); }},
        {"the fog colour", [] { engine::RenderSettings::setFogColor(Color(0.3f, 0.1f, 0.1f, 1)); }},
        {"a colour", [&] { pillar->sharedMaterial()->setColor(Color(0.9f, 0.2f, 0.2f, 1)); }},
        {"a place",
         [&] {
             pillar->transform()->setPosition({-0.6f, -1.0f, 5.0f});
         }},
        {"the camera moves",
         [&] { camera->setPosition(camera->position() + vec3(0.2f, 0.1f, 0.5f)); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        Redraw();
        SDL_Surface* fresh =
            SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(fresh);
        // The second picture has the same size, format and way of drawing as the fixture's.
        // Otherwise rows could differ for reasons that have nothing to do with what was kept.
        if (GetParam()) platform::sdl::SetDirectTarget(renderer, fresh);
        {
            platform::sdl::SceneRenderer first(renderer);
            first.Draw(kWidth, kHeight);
            SDL_RenderFlush(renderer);
        }
        int differing = 0;
        // Each row adds 1 if any of its 1800 bytes differ, so the count is of rows, 800 at most.
        // The alpha bytes are compared as well; padding at the end of a row is not.
        for (int y = 0; y < kHeight; ++y)
            differing +=
                std::memcmp(static_cast<const Uint8*>(fresh->pixels) + y * fresh->pitch,
                            static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch,
                            size_t(kWidth) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ after " << what;
        platform::sdl::SetDirectTarget(renderer, nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(fresh);
    }
}

TEST_P(RendererSmokeTest, ImagesTakeTheShapeTheirRoleDeclaresWhateverTheirPlace) {
    // Probes in the image's own fractions (y up): a corner, the centre, and
    // the bottom of a tick's stroke.
    struct Case {
        const char* what;
        engine::ImageRole role;
        const char* sprite;
        // Whether each probe should be painted, for the three points tested at the end of the
        // loop.
        bool corner, centre, tick;
    };
    // The parent is a round image in every case. The overlay has a rectangular sprite and still
    // loses its corner, so its shape comes from the parent; the check has a sprite too, but is
    // drawn as a tick with an empty centre.
    const Case cases[] = {
        // Without a sprite a plain rectangle, even over a round parent.
        {"plain", engine::ImageRole::Sprite, "", true, true, true},
        {"sprite", engine::ImageRole::Sprite, "ui/circle", false, true, true},
        {"key", engine::ImageRole::Key, "", false, true, true},
        {"overlay", engine::ImageRole::Overlay, "ui/rect", false, true, true},
        {"check", engine::ImageRole::Check, "ui/rounded", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RectTransform* placed = nullptr;
        Load([&](engine::Scene&) {
            Camera();
            engine::GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            auto* parent = Element(canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f});
            // The parent's anchors are one point, so this is its whole size: a 200 pixel square in
            // the middle, which the image below fills.
            parent->setSizeDelta({200, 200});
            auto* under = parent->gameObject()->AddComponent<engine::Image>();
            under->setSprite("ui/circle");
            under->setColor(Color(0, 0, 0, 0));  // invisible: only its shape counts
            auto* image =
                Element(parent, {0, 0}, {1, 1})->gameObject()->AddComponent<engine::Image>();
            image->setColor(Color(1, 1, 1, 1));
            image->setSprite(c.sprite);
            image->setRole(c.role);
            placed = image->rectTransform();
        });
        const auto corners = placed->GetWorldCorners();  // y up, from the bottom left
        auto Painted = [&](float fx, float fy) {
            // Corner 3 is the bottom right and corner 1 the top left, so fx runs along the bottom
            // edge and fy up the left side.
            const vec2 p =
                corners[0] + (corners[3] - corners[0]) * fx + (corners[1] - corners[0]) * fy;
            return Pixel(int(p.x), int(float(kHeight) - p.y)).r > 200;
        };
        EXPECT_EQ(Painted(0.01f, 0.01f), c.corner);
        EXPECT_EQ(Painted(0.5f, 0.5f), c.centre);
        // In the 200 pixel square this point is 20 left of the centre and 60 below it, 63 away, so
        // a circle of radius 100 covers it as well. The corner probe is about 139 away and falls
        // outside.
        EXPECT_EQ(Painted(0.4f, 0.2f), c.tick);
    }
}

TEST_P(RendererSmokeTest, EachSpriteNameIsParsedOnceHoweverOftenItIsDrawn) {
    Load([](engine::Scene&) {
        Camera();
        engine::GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        const char* sprites[] = {"ui/rounded:20", "ui/pill", "ui/rounded:20", "ui/rounded:20"};
        float x = 0.0f;
        for (const char* sprite : sprites) {
            auto* image = Element(canvas->transform(), {x, 0.4f}, {x + 0.2f, 0.5f})
                              ->gameObject()
                              ->AddComponent<engine::Image>();
            image->setSprite(sprite);
            // Steps of 0.25 with images 0.2 wide leave gaps between them, the last ending at 0.95.
            x += 0.25f;
        }
    });
    for (int frame = 0; frame < 3; ++frame) Redraw();
    // Load drew once and the loop three times, so four images were drawn four times each, but they
    // share two names. The renderer is new for each test, so the count has no earlier parses in
    // it.
    EXPECT_EQ(scene_->ui().spriteParses(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Drawing, RendererSmokeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These names end up in the full test names, so each must be unique
                             // and made of letters, digits or underscores.
                             return info.param ? "DirectPixels" : "SdlCalls";
                         });

}  // namespace
