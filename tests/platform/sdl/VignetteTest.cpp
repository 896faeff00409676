// The "ui/vignette" sprite drawn by the interface renderer into a software
// renderer over a surface, through SDL's drawing calls and with the game's pixel
// loops writing the surface directly: clear in the middle, strongest at the
// edges, and fading without a visible step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpanFill.h"
#include "support/SceneHarness.h"

namespace {

using engine::Color;
using glm::vec2;

class VignetteTest : public ::testing::TestWithParam<bool> {
  protected:
    void Draw(int width, int height, Color tint = Color(1, 0, 0, 1),
              Color background = Color(0, 0, 0, 1)) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (GetParam()) platform::sdl::SetDirectTarget(renderer_, surface_);
        harness_ = std::make_unique<engine::testing::SceneHarness>(
            1.0 / 60.0, vec2(float(width), float(height)));
        scene_ = std::make_unique<platform::sdl::SceneRenderer>(renderer_);
        harness_->Load("Vignette", [tint, background](engine::Scene&) {
            engine::GameObject* camera = engine::GameObject::Create("Main Camera");
            camera->setTag("MainCamera");
            camera->AddComponent<engine::Camera>()->setBackgroundColor(background);
            engine::GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            auto* rt = engine::RectTransform::CreateObject("Tint", canvas->transform())
                           ->GetComponent<engine::RectTransform>();
            rt->setAnchors({0, 0}, {1, 1});
            rt->setSizeDelta({0, 0});
            auto* image = rt->gameObject()->AddComponent<engine::Image>();
            image->setSprite("ui/vignette");
            image->setColor(tint);
        });
        harness_->StepFrames(2);
        scene_->Draw(width, height);
        SDL_RenderFlush(renderer_);
    }
    ~VignetteTest() override { Release(); }
    void Release() {
        scene_.reset();
        harness_.reset();
        if (renderer_) {
            platform::sdl::SetDirectTarget(renderer_, nullptr);
            SDL_DestroyRenderer(renderer_);
        }
        if (surface_) SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        surface_ = nullptr;
    }
    // The red of a pixel, x from the left, y from the top.
    int Red(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        Uint8 r, g, b;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &r, &g, &b);
        return r;
    }
    // From the edge inward along a line of pixels: strongest at the edge, clear
    // by the middle, never brighter further in, no jump between neighbours.
    void ExpectSoftRamp(const std::vector<int>& reds, const char* what) const {
        SCOPED_TRACE(what);
        ASSERT_GE(reds.size(), 4u);
        EXPECT_GE(reds.front(), 220) << "strongest at the edge";
        EXPECT_EQ(reds.back(), 0) << "clear in the middle";
        for (size_t i = 1; i < reds.size(); ++i) {
            EXPECT_LE(reds[i], reds[i - 1]) << "at " << i;
            EXPECT_LE(reds[i - 1] - reds[i], 12) << "a hard step at " << i;
        }
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::testing::SceneHarness> harness_;
    std::unique_ptr<platform::sdl::SceneRenderer> scene_;
};

TEST_P(VignetteTest, ClearInTheMiddleStrongestAtTheEdgesAndFadingWithoutAStep) {
    for (auto [w, h] : {std::pair{450, 800}, std::pair{800, 450}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Draw(w, h);
        std::vector<int> fromLeft, fromRight, fromTop, fromBottom, diagonal;
        for (int x = 0; x <= w / 2; ++x) fromLeft.push_back(Red(x, h / 2));
        for (int x = w - 1; x >= w / 2; --x) fromRight.push_back(Red(x, h / 2));
        for (int y = 0; y <= h / 2; ++y) fromTop.push_back(Red(w / 2, y));
        for (int y = h - 1; y >= h / 2; --y) fromBottom.push_back(Red(w / 2, y));
        for (int i = 0; i <= std::min(w, h) / 2; ++i) diagonal.push_back(Red(i, i));
        ExpectSoftRamp(fromLeft, "from the left");
        ExpectSoftRamp(fromRight, "from the right");
        ExpectSoftRamp(fromTop, "from the top");
        ExpectSoftRamp(fromBottom, "from the bottom");
        ExpectSoftRamp(diagonal, "from the corner");
        // The same strength all along an edge, so no seam where strips meet.
        EXPECT_EQ(Red(5, 20), Red(5, h / 2));
        EXPECT_EQ(Red(w / 2, 5), Red(20, 5));
        Release();
    }
}

// Every pixel of the band blended once, with the strength of its own ring
// (the one-pixel frame it lies on, counted from the edge): what SDL gives
// blending the rings one by one, in a faint tint over a grey (faint enough
// that neighbouring rings round to one strength).
TEST_P(VignetteTest, EachRingIsBlendedOnceWithItsOwnStrength) {
    const int w = 300, h = 200;
    const Color tint(0.4f, 0.1f, 0.0f, 0.15f);
    Draw(w, h, tint, Color(0.2f, 0.3f, 0.4f, 1.0f));
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(expected);
    const Uint32 clear = static_cast<const Uint32*>(surface_->pixels)[(h / 2) * w + w / 2];
    SDL_FillRect(expected, nullptr, clear);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const int depth = std::min(int(std::lround(float(std::min(w, h)) * 0.2f)), std::min(w, h) / 2);
    auto byte = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int i = 0; i < depth; ++i) {
        const float t = 1.0f - (float(i) + 0.5f) / float(depth);
        SDL_SetRenderDrawColor(sdl, byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a * t * t));
        const SDL_Rect strips[4] = {{i, i, w - 2 * i, 1},
                                    {i, h - 1 - i, w - 2 * i, 1},
                                    {i, i + 1, 1, h - 2 * i - 2},
                                    {w - 1 - i, i + 1, 1, h - 2 * i - 2}};
        SDL_RenderFillRects(sdl, strips, 4);
    }
    SDL_RenderFlush(sdl);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (static_cast<const Uint32*>(surface_->pixels)[y * w + x] !=
                static_cast<const Uint32*>(expected->pixels)[y * w + x])
                ++wrong;
    EXPECT_EQ(wrong, 0);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Drawing, VignetteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DirectPixels" : "SdlCalls";
                         });

}  // namespace
