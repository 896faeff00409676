// A figure far away is built from fewer pieces, and still covers the pixels
// the full figure covers at that size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/sdl/MonsterFigure.h"
#include "platform/sdl/SpanFill.h"

namespace {

using platform::sdl::FigureTriangle;
using platform::sdl::MonsterLook;

constexpr int kSize = 200;

// The figure drawn opaque in its own colours, `pixels` pixels a figure unit,
// its feet at the bottom middle of a kSize square.
std::vector<Uint32> Draw(const std::vector<FigureTriangle>& figure, float pixels) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    EXPECT_TRUE(platform::sdl::SetDirectTarget(renderer, surface));
    SDL_FillRect(surface, nullptr, 0);
    std::vector<SDL_Vertex> v;
    for (const FigureTriangle& t : figure) {
        const SDL_Color c{Uint8(std::min(t.color.r, 1.0f) * 255.0f),
                          Uint8(std::min(t.color.g, 1.0f) * 255.0f),
                          Uint8(std::min(t.color.b, 1.0f) * 255.0f), 255};
        for (const auto& p : t.p)
            v.push_back({{kSize / 2.0f + p.x * pixels, kSize - 4.0f - p.y * pixels}, c, {0, 0}});
    }
    platform::sdl::FillShadedTriangles(renderer, v.data(), int(v.size()));
    const auto* pixelsAt = static_cast<const Uint32*>(surface->pixels);
    std::vector<Uint32> out(pixelsAt, pixelsAt + kSize * kSize);
    platform::sdl::SetDirectTarget(renderer, nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

TEST(MonsterFigureTest, AFigureSmallOnScreenTakesFewerPiecesAndLooksTheSame) {
    // Pixels a figure unit, and the share of the full figure's triangles
    // it may take at most there.
    const struct { float pixels, share; } sizes[] = {{16.0f, 0.75f}, {32.0f, 0.85f}, {60.0f, 1.0f}};
    for (const auto [pixels, share] : sizes) {
        for (const int wraps : {0, 3}) {
            MonsterLook look;
            look.wraps = wraps;
            look.crown = wraps == 3;
            look.walkPhase = 1.3f;
            std::vector<FigureTriangle> full, coarse;
            BuildMonsterFigure(look, full);
            look.pixelsPerUnit = pixels;
            BuildMonsterFigure(look, coarse);
            EXPECT_LE(float(coarse.size()), float(full.size()) * share) << pixels;
            const std::vector<Uint32> a = Draw(full, pixels), b = Draw(coarse, pixels);
            int covered = 0, differ = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                covered += a[i] != 0;
                const int dr = std::abs(int(a[i] >> 16 & 255) - int(b[i] >> 16 & 255));
                const int dg = std::abs(int(a[i] >> 8 & 255) - int(b[i] >> 8 & 255));
                const int db = std::abs(int(a[i] & 255) - int(b[i] & 255));
                differ += std::max({dr, dg, db}) > 8;
            }
            ASSERT_GT(covered, 100) << pixels;
            // Only pixels on a round edge may flip, under two in a hundred.
            EXPECT_LT(differ * 100, covered * 2) << pixels << " px a unit, wraps " << wraps;
        }
    }
}

// Each piece is the polygon its triangles fill: the pieces take the
// triangles in order, one colour and look a piece, and the triangles' area
// is the polygon's (a piece drawn as one convex fill covers what they do).
TEST(MonsterFigureTest, EachPieceIsThePolygonItsTrianglesFill) {
    const auto Area = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    };
    for (const int kind : {0, 1, 2}) {
        MonsterLook look;
        look.wraps = kind + 1;
        look.crown = kind >= 1;
        look.looseEnds = kind == 2;
        look.glow = kind == 2 ? 0.7f : 0.0f;
        look.walkPhase = 0.4f + float(kind);
        look.pixelsPerUnit = kind == 0 ? 0.0f : 20.0f;
        std::vector<FigureTriangle> triangles;
        platform::sdl::FigurePieces pieces;
        BuildMonsterFigure(look, triangles, &pieces);
        ASSERT_FALSE(pieces.pieces.empty());
        uint32_t next = 0;
        for (const auto& piece : pieces.pieces) {
            ASSERT_EQ(piece.triangle, next) << kind;
            ASSERT_GE(piece.count, 3u);
            next += piece.triangles;
            ASSERT_LE(next, triangles.size());
            float polygon = 0.0f, filled = 0.0f;
            const glm::vec2* p = pieces.points.data() + piece.first;
            for (uint32_t i = 1; i + 1 < piece.count; ++i) polygon += Area(p[0], p[i], p[i + 1]);
            for (uint32_t t = piece.triangle; t < next; ++t) {
                const FigureTriangle& tri = triangles[t];
                filled += Area(tri.p[0], tri.p[1], tri.p[2]);
                EXPECT_EQ(tri.color, triangles[piece.triangle].color);
                EXPECT_EQ(tri.emissive, triangles[piece.triangle].emissive);
                EXPECT_EQ(tri.fade, triangles[piece.triangle].fade);
            }
            EXPECT_NEAR(filled, polygon, 1e-4f + polygon * 1e-3f)
                << kind << " piece at " << piece.first;
        }
        EXPECT_EQ(next, triangles.size()) << kind;
        // Built alone, the pieces are the same, each of its triangles' colour
        // and look, smooth where the triangles mark the outline's edge.
        platform::sdl::FigurePieces alone;
        BuildMonsterPieces(look, alone);
        ASSERT_EQ(alone.pieces.size(), pieces.pieces.size());
        EXPECT_EQ(alone.points, pieces.points);
        for (size_t i = 0; i < alone.pieces.size(); ++i) {
            const auto& piece = alone.pieces[i];
            const FigureTriangle& t = triangles[pieces.pieces[i].triangle];
            EXPECT_EQ(piece.first, pieces.pieces[i].first);
            EXPECT_EQ(piece.color, t.color);
            EXPECT_EQ(piece.emissive, t.emissive);
            EXPECT_EQ(piece.smooth, t.fade[1] < 1.0f) << kind << " piece " << i;
        }
    }
}

}  // namespace
