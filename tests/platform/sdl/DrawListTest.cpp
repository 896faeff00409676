// Drawing a frame's list only within its damage over the previous frame's
// pixels gives the full redraw: a seeded script of shapes appearing, going
// away, moving, changing colour, turning opaque or translucent, with hard and
// smooth edges, under and over opaque bands, kept to clip rectangles, with
// still frames between, is drawn
// both ways onto two surfaces and compared after every frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/DrawList.h"
#include "platform/sdl/SpanFill.h"

namespace {

using platform::sdl::DrawList;

constexpr int kW = 160, kH = 120;

struct Surface {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(pixels);
    Surface() { platform::sdl::SetDirectTarget(renderer, pixels); }
    ~Surface() {
        platform::sdl::SetDirectTarget(renderer, nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(pixels);
    }
};

// One shape of the scripted scene.
struct Item {
    int kind;  // 0 convex, 1 rectangle, 2 shaded triangles, 3 clipped convex, 4 smooth
               // convex, 5 smooth convex with a hole, 6 a fan marking smooth edges,
               // 7 a convex fill whose outline fades by distance
    float x, y, w, h;
    SDL_Color color;
};

void Record(const std::vector<Item>& items, DrawList& list) {
    list.Begin(kW, kH);
    list.Clear(SDL_Color{10, 12, 20, 255});
    for (const Item& it : items) {
        const SDL_FPoint quad[4] = {{it.x, it.y},
                                    {it.x + it.w, it.y + it.h * 0.1f},
                                    {it.x + it.w * 0.9f, it.y + it.h},
                                    {it.x - it.w * 0.05f, it.y + it.h * 0.8f}};
        switch (it.kind) {
            case 0:
                list.Convex(quad, 4, it.color);
                break;
            case 1:
                list.Rect(SDL_FRect{it.x, it.y, it.w, it.h}, it.color,
                          it.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                break;
            case 2: {
                SDL_Color other{it.color.b, it.color.r, it.color.g, it.color.a};
                const SDL_Vertex v[3] = {{quad[0], it.color, {0, 0}},
                                         {quad[1], other, {0, 0}},
                                         {quad[2], it.color, {0, 0}}};
                list.Triangles(v, 3, it.color.a != 255);
                break;
            }
            case 4:
            case 5: {
                SDL_FPoint hole[4];
                const float cx = it.x + it.w * 0.45f, cy = it.y + it.h * 0.5f;
                for (int i = 0; i < 4; ++i)
                    hole[i] = {cx + (quad[i].x - cx) * 0.5f, cy + (quad[i].y - cy) * 0.5f};
                list.Smooth(quad, 4, it.color, it.kind == 5 ? hole : nullptr, 4);
                break;
            }
            case 6: {
                // Slices from the middle, opaque, their outer edges smooth.
                SDL_Color solid = it.color, edge = it.color;
                solid.a = 255;
                edge.a = platform::sdl::kSmoothEdgeAlpha;
                const SDL_FPoint mid{it.x + it.w * 0.45f, it.y + it.h * 0.5f};
                SDL_Vertex fan[12];
                for (int i = 0; i < 4; ++i) {
                    fan[3 * i] = {mid, solid, {0, 0}};
                    fan[3 * i + 1] = {quad[i], edge, {0, 0}};
                    fan[3 * i + 2] = {quad[(i + 1) % 4], edge, {0, 0}};
                }
                list.Triangles(fan, 12, true);
                break;
            }
            case 7:
                list.Faded(quad, 4, it.color);
                break;
            default: {
                const SDL_Rect clip{int(it.x + it.w * 0.3f), int(it.y), int(it.w * 0.5f) + 1,
                                    int(it.h) + 1};
                list.Clip(&clip);
                list.Convex(quad, 4, it.color);
                list.Clip(nullptr);
            }
        }
    }
}

TEST(DrawListTest, DrawingTheDamageMatchesTheFullRedrawThroughAScriptOfChanges) {
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto colour = [&] {
        return SDL_Color{Uint8(pick(256)), Uint8(pick(256)), Uint8(pick(256)),
                         Uint8(pick(3) == 0 ? 90 + pick(120) : 255)};
    };
    auto shape = [&] {
        if (pick(6) == 0)  // an opaque band across the picture, as a panel
            return Item{std::array{0, 1, 4}[size_t(pick(3))],
                        -1.0f,
                        uniform(0, kH - 20),
                        kW + 2.0f,
                        uniform(10, 40),
                        SDL_Color{40, 40, 60, 255}};
        return Item{pick(8),        uniform(-10, kW), uniform(-10, kH),
                    uniform(3, 60), uniform(3, 50),   colour()};
    };
    std::vector<Item> items;
    for (int i = 0; i < 12; ++i) items.push_back(shape());

    Surface full, damaged;
    DrawList current, previous;
    int partial = 0, still = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Now and then several changes in one frame, far apart or overlapping:
        // the damage becomes several areas.
        const int changes = pick(4) == 0 ? 3 : 1;
        int change = 0;
        for (int c = 0; c < changes; ++c) {
            change = pick(7);
            if (change == 0 && items.size() > 2) {
                items.erase(items.begin() + pick(int(items.size())));
            } else if (change == 1 && items.size() < 40) {
                items.insert(items.begin() + pick(int(items.size()) + 1), shape());
            } else if (change == 2) {
                Item& it = items[size_t(pick(int(items.size())))];
                it.x += uniform(-8, 8);
                it.y += uniform(-8, 8);
            } else if (change == 3) {
                items[size_t(pick(int(items.size())))].color = colour();
            } else if (change == 4) {
                std::swap(items[size_t(pick(int(items.size())))],
                          items[size_t(pick(int(items.size())))]);
            }  // else: a still frame
        }
        Record(items, current);
        current.Draw(full.renderer, SDL_Rect{0, 0, kW, kH});
        const SDL_Rect d = current.Damage(previous);
        // Only the damage's disjoint areas are drawn, each once.
        const std::vector<SDL_Rect>& areas = current.damageAreas();
        ASSERT_LE(areas.size(), DrawList::kMostAreas);
        for (size_t a = 0; a < areas.size(); ++a) {
            SDL_Rect within;
            ASSERT_TRUE(SDL_IntersectRect(&areas[a], &d, &within) &&
                        SDL_RectEquals(&within, &areas[a]));
            for (size_t b = a + 1; b < areas.size(); ++b)
                ASSERT_FALSE(SDL_HasIntersection(&areas[a], &areas[b])) << "frame " << frame;
        }
        current.Draw(damaged.renderer, areas);
        if (d.w <= 0 || d.h <= 0)
            ++still;
        else if (d.w * d.h < kW * kH)
            ++partial;
        ASSERT_EQ(std::memcmp(full.pixels->pixels, damaged.pixels->pixels,
                              size_t(full.pixels->pitch) * kH),
                  0)
            << "frame " << frame << ", change " << change;
        previous.Swap(current);
    }
    EXPECT_GT(still, 50);
    EXPECT_GT(partial, 50);
}

// Each fill written directly keeps to the clip in force, the list's own clip
// within the area drawn: a clipped stack of a convex fill, triangles and a
// faded fill, all larger than the picture, drawn whole and then within an
// area over a white picture.
TEST(DrawListTest, DirectFillsKeepToTheListsClipWithinTheArea) {
    const SDL_Rect clip{30, 20, 50, 40}, area{60, 10, 70, 70};
    const SDL_FPoint big[4] = {
        {-20, -20}, {kW + 20.0f, -20}, {kW + 20.0f, kH + 20.0f}, {-20, kH + 20.0f}};
    const SDL_Color red{200, 0, 0, 255}, blue{0, 0, 200, 255};
    const SDL_Vertex triangle[3] = {
        {big[0], red, {0, 0}}, {{kW * 3.0f, -20}, red, {0, 0}}, {{-20, kH * 3.0f}, red, {0, 0}}};
    DrawList list;
    list.Begin(kW, kH);
    list.Clear(SDL_Color{0, 0, 0, 255});
    list.Clip(&clip);
    list.Convex(big, 4, red);
    list.Triangles(triangle, 3, false);
    list.Faded(big, 4, blue);
    list.Clip(nullptr);
    Surface surface;
    const auto At = [&](int x, int y) {
        return static_cast<const Uint32*>(
                   surface.pixels->pixels)[y * (surface.pixels->pitch / 4) + x] &
               0xFFFFFFu;
    };
    const auto Inside = [](const SDL_Rect& r, int x, int y) {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    };
    list.Draw(surface.renderer, SDL_Rect{0, 0, kW, kH});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(At(x, y), Inside(clip, x, y) ? 0x0000C8u : 0u) << x << "," << y;
    SDL_FillRect(surface.pixels, nullptr, 0xFFFFFFFFu);
    list.Draw(surface.renderer, area);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Uint32 want = !Inside(area, x, y)  ? 0xFFFFFFu
                                : Inside(clip, x, y) ? 0x0000C8u
                                                     : 0u;
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
}

}  // namespace
