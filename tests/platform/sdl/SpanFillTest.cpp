// The game's own pixel loops against SDL's software drawing of the same
// shapes: same coverage and colours, shared edges drawn once, clipping kept.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/sdl/SpanFill.h"
#include "platform/sdl/SpriteShape.h"

namespace {

constexpr int kSize = 160;

struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;

    explicit Target(bool direct, Uint32 format = SDL_PIXELFORMAT_RGB888) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (direct) {
            EXPECT_TRUE(platform::sdl::SetDirectTarget(renderer, surface));
        }
        SDL_SetRenderDrawColor(renderer, 20, 40, 60, 255);
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
    }
    ~Target() {
        platform::sdl::SetDirectTarget(renderer, nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Triangles(const std::vector<SDL_Vertex>& v) {
        if (!platform::sdl::FillShadedTriangles(renderer, v.data(), int(v.size()))) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer, nullptr, v.data(), int(v.size()), nullptr, 0);
        }
        SDL_RenderFlush(renderer);
    }
    SDL_Color At(int x, int y) const {
        const Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        SDL_Color c{};
        SDL_GetRGB(p, surface->format, &c.r, &c.g, &c.b);
        return c;
    }
};

int Difference(SDL_Color a, SDL_Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

SDL_Vertex V(float x, float y, SDL_Color c) {
    return SDL_Vertex{{x, y}, c, {0, 0}};
}

TEST(SpanFillTest, ShadedTrianglesMatchSdlsDrawingInBothChannelOrders) {
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ABGR8888}) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-40.0f, kSize + 40.0f);
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<SDL_Vertex> v;
        // Shaded triangles, then triangles of one colour (filled without
        // stepping colours), opaque and translucent.
        for (int i = 0; i < 10; ++i) {
            const bool opaque = i % 2 == 0, flat = i >= 6;
            SDL_Color c{};
            for (int k = 0; k < 3; ++k) {
                if (k == 0 || !flat)
                    c = SDL_Color{Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random)),
                                  Uint8(opaque ? 255 : byte(random))};
                v.push_back(V(place(random), place(random), c));
            }
        }
        Target ours(true, format), sdls(false, format);
        ours.Triangles(v);
        sdls.Triangles(v);
        // The two rasterisers may decide pixels on an edge differently; such
        // a pixel then has SDL's colour of the neighbouring shape right next to it.
        int mismatched = 0, offEdge = 0;
        for (int y = 1; y + 1 < kSize; ++y)
            for (int x = 1; x + 1 < kSize; ++x) {
                const SDL_Color mine = ours.At(x, y);
                if (Difference(mine, sdls.At(x, y)) <= 8) continue;
                ++mismatched;
                bool besideAnEdge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        besideAnEdge |= Difference(mine, sdls.At(x + dx, y + dy)) <= 8;
                offEdge += !besideAnEdge;
            }
        EXPECT_LT(mismatched, kSize * kSize * 5 / 100) << SDL_GetPixelFormatName(format);
        EXPECT_LE(offEdge, kSize * kSize / 1000) << SDL_GetPixelFormatName(format);
    }
}

TEST(SpanFillTest, TranslucentQuadSplitInTwoBlendsEveryPixelOnce) {
    Target target(true);
    const SDL_Color c{255, 255, 255, 128};
    // Slanted shared diagonal, corners off the pixel grid.
    target.Triangles({V(10.3f, 10.7f, c), V(150.2f, 12.1f, c), V(148.9f, 149.4f, c),
                      V(10.3f, 10.7f, c), V(148.9f, 149.4f, c), V(11.6f, 150.3f, c)});
    const SDL_Color once = target.At(80, 80);
    EXPECT_NEAR(once.r, (255 + 20) / 2, 2);
    for (int y = 16; y < 146; ++y)
        for (int x = 16; x < 146; ++x)
            ASSERT_EQ(Difference(target.At(x, y), once), 0) << "at " << x << "," << y;
}

// A mesh of small triangles off the pixel grid, as the world's figures are
// made of: where neighbours share an edge each pixel belongs to one of them,
// and a draw clipped to any rectangle gives the pixels of the full draw there.
TEST(SpanFillTest, SmallTrianglesSharingEdgesCoverEachPixelOnceWhateverTheClip) {
    constexpr int kCells = 12;
    constexpr float kCell = 11.3f;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    SDL_FPoint grid[kCells + 1][kCells + 1];
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const bool inner = i > 0 && j > 0 && i < kCells && j < kCells;
            grid[j][i] = {8.4f + float(i) * kCell + (inner ? jitter(random) : 0.0f),
                          9.7f + float(j) * kCell + (inner ? jitter(random) : 0.0f)};
        }
    const SDL_Color c{255, 255, 255, 128};
    std::vector<SDL_Vertex> mesh;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const SDL_FPoint a = grid[j][i], b = grid[j][i + 1], d = grid[j + 1][i],
                             e = grid[j + 1][i + 1];
            for (const SDL_FPoint& p : {a, b, e, a, e, d}) mesh.push_back(V(p.x, p.y, c));
        }
    Target full(true);
    full.Triangles(mesh);
    const SDL_Color once = full.At(70, 70);
    EXPECT_NEAR(once.r, (255 + 20) / 2, 2);
    // The pixels whose centres are inside the mesh's outer edges.
    const int right = int(std::ceil(8.4f + kCells * kCell - 0.5f));
    const int bottom = int(std::ceil(9.7f + kCells * kCell - 0.5f));
    for (int y = 10; y < bottom; ++y)
        for (int x = 8; x < right; ++x)
            ASSERT_EQ(Difference(full.At(x, y), once), 0) << "at " << x << "," << y;

    // The same mesh, and a shaded one, drawn through clip rectangles that
    // cut rows and triangles anywhere.
    std::vector<SDL_Vertex> shaded = mesh;
    std::uniform_int_distribution<int> byte(0, 255);
    for (SDL_Vertex& v : shaded) v.color = {Uint8(byte(random)), Uint8(byte(random)), 90, 255};
    for (const auto* triangles : {&mesh, &shaded}) {
        Target whole(true), pieces(true);
        whole.Triangles(*triangles);
        for (const SDL_Rect clip :
             {SDL_Rect{0, 0, 57, 83}, SDL_Rect{57, 0, kSize - 57, 83},
              SDL_Rect{0, 83, 31, kSize - 83}, SDL_Rect{31, 83, kSize - 31, kSize - 83}}) {
            SDL_RenderSetClipRect(pieces.renderer, &clip);
            pieces.Triangles(*triangles);
        }
        ASSERT_EQ(std::memcmp(whole.surface->pixels, pieces.surface->pixels,
                              std::size_t(whole.surface->pitch) * kSize),
                  0);
    }
}

TEST(SpanFillTest, DirectFillsKeepToTheClipRectangle) {
    Target target(true);
    const SDL_Rect clip{40, 50, 30, 20};
    SDL_RenderSetClipRect(target.renderer, &clip);
    const SDL_FPoint square[4] = {{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}};
    std::vector<SDL_FRect> rows;
    platform::sdl::FillConvexSpans(target.renderer, square, 4, {200, 0, 0, 255}, rows);
    const SDL_Color white{255, 255, 255, 255};
    target.Triangles({V(0, 0, white), V(kSize, 0, white), V(0, kSize, white)});
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool in =
                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            const bool painted = Difference(target.At(x, y), {20, 40, 60, 255}) > 0;
            (in ? inside : outside) += painted;
        }
    EXPECT_EQ(inside, clip.w * clip.h);
    EXPECT_EQ(outside, 0);
}

TEST(SpanFillTest, RectanglesMatchSdlsFillsExactly) {
    // Off the pixel grid, partly outside, thinner than a pixel, opaque and
    // translucent, with and without blending, under a clip rectangle; then
    // narrow strips.
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(-30.0f, kSize + 10.0f), size(0.3f, 70.0f);
        std::uniform_int_distribution<int> byte(0, 255);
        Target ours(true, format), sdls(false, format);
        // Ours where it takes the rectangle, else SDL's own fill; SDL's alone
        // on the other target.
        const auto Both = [&](const SDL_FRect& r, SDL_Color c, SDL_BlendMode mode,
                              const SDL_Rect* clip) {
            for (Target* t : {&ours, &sdls}) {
                SDL_RenderSetClipRect(t->renderer, clip);
                if (!platform::sdl::FillRect(t->renderer, r, c, mode)) {
                    SDL_SetRenderDrawBlendMode(t->renderer, mode);
                    SDL_SetRenderDrawColor(t->renderer, c.r, c.g, c.b, c.a);
                    SDL_RenderFillRectF(t->renderer, &r);
                }
                SDL_RenderFlush(t->renderer);
            }
        };
        for (int i = 0; i < 60; ++i) {
            const SDL_FRect r{place(random), place(random), size(random), size(random)};
            const SDL_Color c{Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random)),
                              Uint8(i % 3 == 0 ? 255 : byte(random))};
            const SDL_BlendMode mode = i % 4 == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            const SDL_Rect clip{10, 20, 120, 110};
            Both(r, c, mode, i % 5 == 0 ? &clip : nullptr);
        }
        // Translucent strips one to three pixels wide (a vignette's sides),
        // of heights that leave each remainder of four rows, some clipped.
        for (int i = 0; i < 24; ++i) {
            const SDL_FRect r{3.0f + 11.0f * float(i % 12), 0.5f + 7.0f * float(i),
                              0.6f + float(i % 4), float(1 + i % 9) + 0.25f};
            const SDL_Color c{Uint8(40 * (i % 6)), Uint8(200 - 7 * i), Uint8(90),
                              Uint8(30 + 9 * i)};
            const SDL_Rect clip{0, 30, kSize, 100};
            Both(r, c, SDL_BLENDMODE_BLEND, i % 3 == 0 ? &clip : nullptr);
        }
        const size_t bytes = size_t(ours.surface->pitch) * kSize;
        EXPECT_EQ(std::memcmp(ours.surface->pixels, sdls.surface->pixels, bytes), 0)
            << SDL_GetPixelFormatName(format);
    }
}

TEST(SpanFillTest, ConvexSpansMatchSdlsRectangles) {
    // A rounded panel outline at half alpha and an opaque wedge.
    std::vector<SDL_FPoint> panel;
    for (int i = 0; i < 36; ++i) {
        const float a = float(i) / 36.0f * 6.2831853f;
        panel.push_back({80.0f + 60.0f * std::cos(a), 80.0f + 45.0f * std::sin(a)});
    }
    const SDL_FPoint wedge[3] = {{5.5f, 150.2f}, {70.1f, 3.3f}, {100.7f, 120.9f}};
    Target ours(true), sdls(false);
    for (Target* t : {&ours, &sdls}) {
        std::vector<SDL_FRect> rows;
        platform::sdl::FillConvexSpans(t->renderer, wedge, 3, {0, 200, 100, 255}, rows);
        platform::sdl::FillConvexSpans(t->renderer, panel.data(), int(panel.size()),
                                       {250, 120, 10, 128}, rows);
        SDL_RenderFlush(t->renderer);
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_LE(Difference(ours.At(x, y), sdls.At(x, y)), 2) << "at " << x << "," << y;
}

// Smooth fills against the shape's own geometry: pixels wholly inside are
// exactly what the hard fill paints there, pixels wholly outside untouched, and
// the pixels the outline crosses blend in by about the share they cover (the
// signed distance of the pixel's centre, half a pixel either side of the
// outline). The triangles a graphics device is given for the same fill, drawn
// by the shaded triangle fill, meet the same bounds, and so does the shape
// drawn as a fan of slices marking their outer edge as smooth, both ways.
TEST(SpanFillTest, SmoothFillsBlendTheOutlineByCoverageAndKeepTheInsideExact) {
    struct Case {
        const char* name;
        std::vector<SDL_FPoint> outline, hole;
        std::function<float(float, float)> distance;  // < 0 inside
        SDL_Color color;
    };
    // A rounded rectangle off the pixel grid, radius 16.
    const float left = 20.3f, top = 30.6f, w = 110.0f, h = 80.0f, r = 16.0f;
    std::vector<glm::vec2> local;
    platform::sdl::Outline(platform::sdl::ShapeKind::Rounded, w, h, r, local);
    std::vector<SDL_FPoint> rounded;
    for (const glm::vec2& p : local) rounded.push_back({left + p.x, top + p.y});
    const auto RoundedDistance = [=](float x, float y) {
        const float qx = std::abs(x - (left + w / 2)) - (w / 2 - r);
        const float qy = std::abs(y - (top + h / 2)) - (h / 2 - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f) - r;
    };
    // A ring about (80.4, 79.8), radii 50 and 32.
    std::vector<SDL_FPoint> outer, inner;
    for (int i = 0; i < 96; ++i) {
        const float a = float(i) / 96.0f * 6.2831853f;
        outer.push_back({80.4f + 50.0f * std::cos(a), 79.8f + 50.0f * std::sin(a)});
        inner.push_back({80.4f + 32.0f * std::cos(a), 79.8f + 32.0f * std::sin(a)});
    }
    const auto RingDistance = [](float x, float y) {
        const float d = std::hypot(x - 80.4f, y - 79.8f);
        return std::max(d - 50.0f, 32.0f - d);
    };
    const Case cases[] = {
        {"opaque rounded", rounded, {}, RoundedDistance, {250, 120, 10, 255}},
        {"translucent rounded", rounded, {}, RoundedDistance, {250, 120, 10, 140}},
        {"ring", outer, inner, RingDistance, {200, 230, 90, 255}},
    };
    const SDL_Color background{20, 40, 60, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target smooth(true), hard(true), device(true);
        std::vector<SDL_FRect> rows;
        const SDL_FPoint* hole = c.hole.empty() ? nullptr : c.hole.data();
        platform::sdl::FillConvexSmooth(smooth.renderer, c.outline.data(), int(c.outline.size()),
                                        hole, int(c.hole.size()), c.color, rows);
        platform::sdl::FillConvexSpans(hard.renderer, c.outline.data(), int(c.outline.size()),
                                       c.color, rows);
        std::vector<SDL_Vertex> core, band;
        platform::sdl::SmoothConvexTriangles(c.outline.data(), int(c.outline.size()), hole,
                                             int(c.hole.size()), c.color, core, band);
        device.Triangles(core);
        device.Triangles(band);
        // An opaque convex shape also as a fan of slices marking their outer
        // edge, filled directly and as a device's plain triangles.
        Target fan(true), fanDevice(true), faded(true), fadedDevice(true);
        std::vector<const Target*> drawn{&smooth, &device};
        if (!hole && c.color.a == 255) {
            SDL_FPoint centre{0.0f, 0.0f};
            for (const SDL_FPoint& p : c.outline)
                centre.x += p.x / float(c.outline.size()),
                    centre.y += p.y / float(c.outline.size());
            SDL_Color edge = c.color;
            edge.a = platform::sdl::kSmoothEdgeAlpha;
            std::vector<SDL_Vertex> slices, plain;
            for (size_t i = 0; i < c.outline.size(); ++i)
                for (const SDL_Vertex& v :
                     {V(centre.x, centre.y, c.color), V(c.outline[i].x, c.outline[i].y, edge),
                      V(c.outline[(i + 1) % c.outline.size()].x,
                        c.outline[(i + 1) % c.outline.size()].y, edge)})
                    slices.push_back(v);
            fan.Triangles(slices);
            platform::sdl::SmoothEdgeTriangles(slices.data(), int(slices.size()), plain);
            fanDevice.Triangles(plain);
            // The same fade by each pixel's distance from the outline, and
            // its slices for a device.
            platform::sdl::FillConvexFaded(faded.renderer, c.outline.data(), int(c.outline.size()),
                                           c.color);
            std::vector<SDL_Vertex> fadedSlices, fadedPlain;
            platform::sdl::FadedFanTriangles(c.outline.data(), int(c.outline.size()), c.color,
                                             fadedSlices);
            platform::sdl::SmoothEdgeTriangles(fadedSlices.data(), int(fadedSlices.size()),
                                               fadedPlain);
            fadedDevice.Triangles(fadedPlain);
            drawn.insert(drawn.end(), {&fan, &fanDevice, &faded, &fadedDevice});
        }
        // The share of the colour a pixel took: by its red channel.
        const float full = float(hard.At(60, 40).r - background.r);
        int between = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float d = c.distance(float(x) + 0.5f, float(y) + 0.5f);
                for (const Target* t : drawn) {
                    const SDL_Color got = t->At(x, y);
                    const char* which = t == &smooth      ? "direct"
                                        : t == &device    ? "triangles"
                                        : t == &fan       ? "fan"
                                        : t == &fanDevice ? "fan as triangles"
                                        : t == &faded     ? "faded"
                                                          : "faded as triangles";
                    if (d <= -0.75f) {
                        ASSERT_EQ(Difference(got, hard.At(x, y)), 0)
                            << which << " inside at " << x << "," << y;
                    } else if (d >= 0.75f) {
                        ASSERT_EQ(Difference(got, background), 0)
                            << which << " outside at " << x << "," << y;
                    } else {
                        const float share = float(got.r - background.r) / full;
                        ASSERT_NEAR(share, std::clamp(0.5f - d, 0.0f, 1.0f), 0.3f)
                            << which << " on the outline at " << x << "," << y;
                        if (t == &smooth && share > 0.1f && share < 0.9f) ++between;
                    }
                }
            }
        EXPECT_GT(between, 100);  // the outline is blended all round, not stepped
    }
}

TEST(SpanFillTest, AFadedOutlineThinnerThanAPixelStaysBoldAndKeepsToItsBounds) {
    // A sliver 0.6 pixels wide down the middle of column 40: its share of
    // any pixel is at most 0.6, but the pixels its middle line crosses lie
    // 0.3 from its edge, and fade by distance to 0.8. A thin triangle with a
    // sharp corner keeps within a pixel of its corners' bounds.
    const SDL_Color colour{250, 250, 250, 255}, background{20, 40, 60, 255};
    const std::vector<SDL_FPoint> sliver{
        {40.2f, 20.0f}, {40.8f, 20.0f}, {40.8f, 60.0f}, {40.2f, 60.0f}};
    const std::vector<SDL_FPoint> spike{{70.0f, 40.0f}, {100.3f, 43.0f}, {70.0f, 46.0f}};
    Target target(true);
    platform::sdl::FillConvexFaded(target.renderer, sliver.data(), 4, colour);
    platform::sdl::FillConvexFaded(target.renderer, spike.data(), 3, colour);
    const auto Share = [&](int x, int y) {
        return float(target.At(x, y).r - background.r) / float(colour.r - background.r);
    };
    for (int y = 22; y < 58; ++y) {
        EXPECT_NEAR(Share(40, y), 0.8f, 0.02f) << y;
        EXPECT_EQ(Difference(target.At(38, y), background), 0) << y;
        EXPECT_EQ(Difference(target.At(42, y), background), 0) << y;
    }
    for (int y = 30; y < 56; ++y)
        for (int x = 101; x < 110; ++x)
            EXPECT_EQ(Difference(target.At(x, y), background), 0) << x << "," << y;
    EXPECT_GT(Share(99, 43), 0.0f);
}

TEST(SpanFillTest, TintedImagesBlendLikeSdlsCopies) {
    // A white image with a falling alpha ramp, as rendered text is.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 40, 12, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x)
            static_cast<Uint32*>(image->pixels)[y * (image->pitch / 4) + x] =
                (Uint32(255 - x * 6) << 24) | 0xFFFFFFu;
    const SDL_Color tint{250, 200, 40, 180};
    Target ours(true), sdls(false);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdls.renderer, image);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    for (const SDL_FRect& dst : {SDL_FRect{10, 10, 40, 12}, SDL_FRect{20, 60, 80, 24}}) {
        EXPECT_TRUE(platform::sdl::BlendImage(ours.renderer, image, dst, tint));
        SDL_RenderCopyF(sdls.renderer, texture, nullptr, &dst);
    }
    SDL_RenderFlush(sdls.renderer);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_LE(Difference(ours.At(x, y), sdls.At(x, y)), 4) << "at " << x << "," << y;
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(image);
}

}  // namespace
