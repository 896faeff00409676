#include "platform/sdl/SpanFill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::sdl {

namespace {

// Few renderers ever exist at once (the window's, a test's).
std::vector<std::pair<SDL_Renderer*, SDL_Surface*>>& Targets() {
    static std::vector<std::pair<SDL_Renderer*, SDL_Surface*>> targets;
    return targets;
}

bool Qualifies(const SDL_Surface* surface) {
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat& f = *surface->format;
    const Uint32 colour = f.Rmask | f.Gmask | f.Bmask;
    return colour == 0x00FFFFFFu && (f.Amask == 0 || f.Amask == 0xFF000000u) &&
           !SDL_MUSTLOCK(surface);
}

// Sets `count` pixels from `row` to `pixel`: four at a time where SSE2 is
// there, and without a loop for the last few (the world's rows are mostly
// short, where a plain loop spends more on the loop than on the stores).
inline void FillPixels(uint32_t* row, int count, uint32_t pixel) {
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(pixel));
    if (count >= 4) {
        // The last four end the run, overlapping the ones before if need be.
        for (int i = 0; i + 4 < count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + count - 4), four);
        return;
    }
    if (count <= 0) return;
    if (count & 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), four);
        row += 2;
    }
    if (count & 1) *row = pixel;
#else
    for (int i = 0; i < count; ++i) row[i] = pixel;
#endif
}

// `src` (a pixel in the target's channel order) at `alpha` (0-255) over
// `dst`, two channels at a time: red and blue in one word, green in another.
inline uint32_t Over(uint32_t dst, uint32_t src, uint32_t alpha) {
    const uint32_t w = alpha + (alpha >> 7), rest = 256 - w;  // 0-256
    const uint32_t rb = (((src & 0x00FF00FFu) * w + (dst & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((src & 0x0000FF00u) * w + (dst & 0x0000FF00u) * rest) >> 8) & 0x0000FF00u;
    return 0xFF000000u | rb | g;
}

// Fills `count` pixels from `row` with `color` (in the surface's order) at
// `alpha` over what is there.
// Over's arithmetic four pixels at a time where SSE2 is there: each byte in
// a 16-bit lane, the colour's share worked out once for the row.
void BlendRow(uint32_t* row, int count, uint32_t color, uint8_t alpha) {
    if (alpha == 255) {
        FillPixels(row, count, color | 0xFF000000u);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const uint32_t w = alpha + (alpha >> 7u);
    const __m128i zero = _mm_setzero_si128();
    const __m128i share = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero),
                                          _mm_set1_epi16(short(w)));
    const __m128i rest = _mm_set1_epi16(short(256 - w));
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const auto Blend = [&](__m128i two) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(two, rest), share), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = Blend(_mm_unpacklo_epi8(p, zero));
        const __m128i hi = Blend(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    // The last one to three (most of a short row) two and one at a time, by
    // the same arithmetic.
    if (i + 2 <= count) {
        const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = Blend(_mm_unpacklo_epi8(p, zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i),
                         _mm_or_si128(_mm_packus_epi16(lo, lo), opaque));
        i += 2;
    }
    if (i < count) {
        const __m128i lo = Blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[i])), zero));
        row[i] = uint32_t(_mm_cvtsi128_si32(_mm_or_si128(_mm_packus_epi16(lo, lo), opaque)));
    }
#else
    for (; i < count; ++i) row[i] = Over(row[i], color, alpha);
#endif
}

// The first pixel whose centre lies at or after `v`: ceil(v - 0.5), without
// the library call (slow without SSE4.1 in the per-row setup) and held well
// inside the range of int.
inline int FirstCentreFrom(float v) {
    v = std::clamp(v - 0.5f, -1e8f, 1e8f);
    const int i = int(v);  // towards zero
    return i + (float(i) < v ? 1 : 0);
}

// A triangle's edge from `a` down to `b` (b no higher), where it crosses
// each row's centre line, in 16.16 fixed point: worked out once for the
// first row it reaches and stepped by a whole number per row, so that a row
// gets the same crossing whichever row a (clipped) draw starts from, and
// two triangles sharing the edge get the same one.
struct EdgeStep {
    int firstRow;  // the first row whose centre is at or below a
    int64_t x0;    // the crossing at firstRow
    int64_t step;  // per row

    EdgeStep(SDL_FPoint a, SDL_FPoint b) : firstRow(FirstCentreFrom(a.y)) {
        const double dy = double(b.y) - double(a.y);
        // Held in range (an edge nearly level crosses one row at most;
        // coordinates far off screen do not matter to the pixels on it).
        const auto Held = [](double d, double limit) {
            return d == d ? std::clamp(d, -limit, limit) : 0.0;
        };
        const double k = dy > 0.0 ? Held((double(b.x) - double(a.x)) / dy, 1e9) : 0.0;
        const double x = Held(double(a.x) + (double(firstRow) + 0.5 - double(a.y)) * k, 1e8);
        // Truncated: any rounding gives equal crossings to equal edges.
        x0 = int64_t(x * 65536.0);
        step = int64_t(k * 65536.0);
    }
    int64_t At(int row) const { return x0 + int64_t(row - firstRow) * step; }
    // The first column whose centre is at or after the crossing x:
    // ceil(x - 0.5).
    static int64_t Column(int64_t x) { return (x + 32767) >> 16; }
};

// A triangle's two sides, stepped down its rows from `fromRow`: the long edge
// (top corner to bottom corner) and the short side, which turns from the
// upper edge to the lower one at the middle corner's row. Call Enter(row)
// at the start of each row and Next() after it.
struct TriangleSides {
    const EdgeStep& lower;
    int middleRow;
    int64_t along, alongStep, across, acrossStep;

    TriangleSides(const EdgeStep& longEdge, const EdgeStep& upper, const EdgeStep& lowerEdge,
                  int middle, int fromRow)
        : lower(lowerEdge),
          middleRow(middle),
          along(longEdge.At(fromRow)),
          alongStep(longEdge.step),
          across(fromRow < middle ? upper.At(fromRow) : lowerEdge.At(fromRow)),
          acrossStep(fromRow < middle ? upper.step : lowerEdge.step) {}
    void Enter(int row) {
        if (row != middleRow) return;
        across = lower.At(row);
        acrossStep = lower.step;
    }
    void Next() {
        along += alongStep;
        across += acrossStep;
    }
    // The row's first column and the one after its last.
    int64_t FirstColumn() const { return EdgeStep::Column(std::min(along, across)); }
    int64_t EndColumn() const { return EdgeStep::Column(std::max(along, across)); }
};

// std::round (halves away from zero), inline: the library call is slow
// without SSE4.1, and a row's ends are rounded for every row of every fill.
// v less its truncation is exact below 2^23, above which v is whole.
inline float RoundHalfAway(float v) {
    if (!(std::abs(v) < 8388608.0f)) return v;
    const float t = float(int(v));
    const float d = v - t;
    return d >= 0.5f ? t + 1.0f : d <= -0.5f ? t - 1.0f : t;
}

// Scans the polygon's rows; calls emit(y, left, right) with pixel columns
// [left, right) for each row whose centre lies inside. Each edge visits only
// the rows it spans, so a many-sided outline (a rounded panel) costs about as
// much as its height.
template <typename Emit>
void ScanRows(const SDL_FPoint* points, int count, int rowLimit, Emit&& emit) {
    float top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const int y0 = std::max(0, int(std::floor(top)));
    const int y1 = std::min(rowLimit > 0 ? rowLimit - 1 : int(bottom), int(std::ceil(bottom)));
    if (y1 < y0) return;
    thread_local std::vector<std::pair<float, float>> extent;
    extent.assign(size_t(y1 - y0 + 1), {1e30f, -1e30f});
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& a = points[i];
        const SDL_FPoint& b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        const SDL_FPoint& lo = a.y < b.y ? a : b;
        const SDL_FPoint& hi = a.y < b.y ? b : a;
        const float slope = (hi.x - lo.x) / (hi.y - lo.y);
        // Rows whose centre is in [lo.y, hi.y).
        const int from = std::max(y0, FirstCentreFrom(lo.y));
        const int to = std::min(y1 + 1, FirstCentreFrom(hi.y));
        for (int y = from; y < to; ++y) {
            const float x = lo.x + (float(y) + 0.5f - lo.y) * slope;
            auto& [left, right] = extent[size_t(y - y0)];
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        const auto [left, right] = extent[size_t(y - y0)];
        if (right <= left) continue;
        const float l = RoundHalfAway(left), r = RoundHalfAway(right);
        if (r > l) emit(y, l, r);
    }
}

// Sub-rows a smooth fill samples in each pixel row.
constexpr int kSubRows = 4;
using Extent = std::pair<float, float>;  // left, right; empty unless right > left

// The polygon's extent on each sub-row of `rows` pixel rows from y0 on: an
// edge sets the sub-rows whose centre lies in [its top, its bottom), as
// ScanRows does for whole rows.
void SubRowExtents(const SDL_FPoint* points, int count, int y0, int rows,
                   std::vector<Extent>& extent) {
    const int subRows = rows * kSubRows;
    extent.assign(size_t(subRows), {1e30f, -1e30f});
    const auto FirstFrom = [&](float y) {
        const float k = std::clamp((y - float(y0)) * kSubRows - 0.5f, -1.0f, float(subRows) + 1.0f);
        return int(std::ceil(k));
    };
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& a = points[i];
        const SDL_FPoint& b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        const SDL_FPoint& lo = a.y < b.y ? a : b;
        const SDL_FPoint& hi = a.y < b.y ? b : a;
        const float slope = (hi.x - lo.x) / (hi.y - lo.y);
        const int from = std::max(0, FirstFrom(lo.y)), to = std::min(subRows, FirstFrom(hi.y));
        for (int k = from; k < to; ++k) {
            const float y = float(y0) + (float(k) + 0.5f) / kSubRows;
            const float x = lo.x + (y - lo.y) * slope;
            auto& [left, right] = extent[size_t(k)];
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
}

// One pixel row of a smooth fill: calls put(from, to, coverage) for runs of
// columns within [clipFrom, clipTo), coverage 0..kSubRows. `outer` and `hole`
// (null: none) are the row's kSubRows extents. Columns are covered exactly
// along each sub-row; away from the columns any edge crosses (the bands) the
// coverage stays the same, so each run between bands is one call.
template <typename Put>
void SmoothRow(const Extent* outer, const Extent* hole, int clipFrom, int clipTo, Put&& put) {
    // The bands: columns where an edge of some sub-row lies.
    struct Band {
        int from, to;
    };
    if (!hole) {
        bool straight = outer[0].second > outer[0].first;
        for (int s = 1; s < kSubRows && straight; ++s)
            straight = outer[s].first == outer[0].first && outer[s].second == outer[0].second;
        if (straight) {
            // The same extent on every sub-row (a shape's upright sides): a
            // partly covered column at either end, whole ones between.
            const float l = std::clamp(outer[0].first, -1e7f, 1e7f);
            const float r = std::clamp(outer[0].second, -1e7f, 1e7f);
            const int first = int(std::floor(l)), last = int(std::ceil(r));
            const auto Column = [&](int x) {
                const float fx = float(x);
                const float c = std::clamp(std::min(fx + 1.0f, r) - std::max(fx, l), 0.0f, 1.0f);
                if (x >= clipFrom && x < clipTo) put(x, x + 1, c * kSubRows);
            };
            Column(first);
            if (last - 1 > first) {
                const int from = std::max(first + 1, clipFrom), to = std::min(last - 1, clipTo);
                if (to > from) put(from, to, float(kSubRows));
                Column(last - 1);
            }
            return;
        }
    }
    Band bands[4];
    int n = 0;
    const auto AddBands = [&](const Extent* e) {
        float minL = 1e30f, maxL = -1e30f, minR = 1e30f, maxR = -1e30f;
        for (int s = 0; s < kSubRows; ++s) {
            if (!(e[s].second > e[s].first)) continue;
            minL = std::min(minL, e[s].first), maxL = std::max(maxL, e[s].first);
            minR = std::min(minR, e[s].second), maxR = std::max(maxR, e[s].second);
        }
        if (maxR < minL) return false;
        const auto Col = [](float v) { return std::clamp(v, -1e7f, 1e7f); };
        bands[n++] = {int(std::floor(Col(minL))), int(std::ceil(Col(maxL)))};
        bands[n++] = {int(std::floor(Col(minR))), int(std::ceil(Col(maxR)))};
        return true;
    };
    if (!AddBands(outer)) return;
    const int first = bands[0].from, last = bands[1].to;
    if (hole) AddBands(hole);
    for (int i = 1; i < n; ++i)  // in order of their first column
        for (int k = i; k > 0 && bands[k].from < bands[k - 1].from; --k)
            std::swap(bands[k], bands[k - 1]);
    const auto Overlap = [](float x, const Extent& e) {
        return e.second > e.first
                   ? std::clamp(std::min(x + 1.0f, e.second) - std::max(x, e.first), 0.0f, 1.0f)
                   : 0.0f;
    };
    const auto Coverage = [&](int x) {
        const float fx = float(x);
        float c = 0.0f;
        for (int s = 0; s < kSubRows; ++s) {
            c += Overlap(fx, outer[s]);
            if (hole) c -= Overlap(fx, hole[s]);
        }
        return c;
    };
    const int from = std::max(first, clipFrom), to = std::min(last, clipTo);
    int x = from, b = 0;
    while (x < to) {
        while (b < n && bands[b].to <= x) ++b;
        if (b < n && bands[b].from <= x) {
            // In a band: column by column (merged with the bands it meets).
            int end = bands[b].to;
            for (int k = b + 1; k < n && bands[k].from < end; ++k) end = std::max(end, bands[k].to);
            end = std::min(end, to);
            for (; x < end; ++x) put(x, x + 1, Coverage(x));
            continue;
        }
        const int end = std::min(to, b < n ? bands[b].from : to);
        put(x, end, Coverage(x));
        x = end;
    }
}

// The polygon without repeated points (a pill's straight sides can be empty),
// and whether it winds so that (dy, -dx) of an edge points out of it.
bool Distinct(const SDL_FPoint* points, int count, std::vector<SDL_FPoint>& out) {
    out.clear();
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& p = points[i];
        if (!out.empty() && std::abs(p.x - out.back().x) < 1e-3f &&
            std::abs(p.y - out.back().y) < 1e-3f)
            continue;
        out.push_back(p);
    }
    while (out.size() > 1 && std::abs(out.front().x - out.back().x) < 1e-3f &&
           std::abs(out.front().y - out.back().y) < 1e-3f)
        out.pop_back();
    float area = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const SDL_FPoint& a = out[i];
        const SDL_FPoint& b = out[(i + 1) % out.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area > 0.0f;
}

// For each point, the offset that moves both its edges half a pixel outwards
// (their mitre, held to a few pixels at sharp corners).
void HalfPixelOffsets(const std::vector<SDL_FPoint>& p, bool outwardIsPositive,
                      std::vector<SDL_FPoint>& out) {
    const size_t n = p.size();
    out.resize(n);
    const float sign = outwardIsPositive ? 1.0f : -1.0f;
    const auto Normal = [&](size_t i) {
        const SDL_FPoint& a = p[i];
        const SDL_FPoint& b = p[(i + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        return SDL_FPoint{sign * dy / len, -sign * dx / len};
    };
    SDL_FPoint before = Normal(n - 1);
    for (size_t i = 0; i < n; ++i) {
        const SDL_FPoint after = Normal(i);
        const float k = 0.5f / std::max(0.25f, 1.0f + before.x * after.x + before.y * after.y);
        out[i] = SDL_FPoint{(before.x + after.x) * k, (before.y + after.y) * k};
        before = after;
    }
}

// The clip rectangle the renderer would apply, within the surface; false when
// nothing is left to draw.
bool ClipOf(SDL_Renderer* renderer, const SDL_Surface* surface, SDL_Rect& clip) {
    clip = SDL_Rect{0, 0, surface->w, surface->h};
    if (!SDL_RenderIsClipEnabled(renderer)) return true;
    SDL_Rect set;
    SDL_RenderGetClipRect(renderer, &set);
    return SDL_IntersectRect(&clip, &set, &clip) == SDL_TRUE;
}

// The clip a direct fill keeps to: `known` when the caller gives it (having
// flushed the renderer), else the renderer's, after flushing its queued work.
bool ClipFor(SDL_Renderer* renderer, const SDL_Surface* surface, const SDL_Rect* known,
             SDL_Rect& clip) {
    if (known) {
        clip = *known;
        return clip.w > 0 && clip.h > 0;
    }
    SDL_RenderFlush(renderer);
    return ClipOf(renderer, surface, clip);
}

// One triangle with Gouraud colour. Colours are planes over the screen,
// c(x, y) = c0 + dx * (x - x0) + dy * (y - y0), evaluated at each row's first
// pixel and stepped across the row in 16.16 fixed point. R, G and B are the
// channels' bit positions in the surface's pixels.
//
// With Flat, the three vertices share one colour: the planes are level, so
// every pixel takes that colour exactly, and the rows are filled without
// stepping (the same pixels, several times faster; the world's faces and the
// figures' pieces are all of one colour).
//
// With AlphaOnly (blended), the vertices share their red, green and blue and
// differ only in alpha (a band fading an edge out): only alpha is stepped,
// giving the pixels the general stepping gives.
template <bool Blend, bool Flat, int R, int G, int B, bool AlphaOnly = false>
void ShadeTriangle(const SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* v) {
    static_assert(!AlphaOnly || (Blend && !Flat));
    const float x0 = v[0].position.x, y0 = v[0].position.y;
    const float e1x = v[1].position.x - x0, e1y = v[1].position.y - y0;
    const float e2x = v[2].position.x - x0, e2y = v[2].position.y - y0;
    const float area = e1x * e2y - e2x * e1y;
    if (!(std::abs(area) > 1e-6f)) return;
    const float inv = 1.0f / area;
    constexpr int kChannels = Blend ? 4 : 3;
    float start[4], dx[4], dy[4];
    int32_t step[4];
    const auto channel = [](const SDL_Color& c, int i) {
        return float(i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a);
    };
    const uint32_t flat = (uint32_t(v[0].color.r) << R) | (uint32_t(v[0].color.g) << G) |
                          (uint32_t(v[0].color.b) << B);
    const uint32_t flatAlpha = v[0].color.a;
    constexpr int kFirst = AlphaOnly ? 3 : 0;
    for (int i = kFirst; i < (Flat ? 0 : kChannels); ++i) {
        const float c0 = channel(v[0].color, i);
        const float d1 = channel(v[1].color, i) - c0, d2 = channel(v[2].color, i) - c0;
        start[i] = c0;
        dx[i] = (d1 * e2y - d2 * e1y) * inv;
        dy[i] = (d2 * e1x - d1 * e2x) * inv;
        step[i] = int32_t(dx[i] * 65536.0f);
    }

    // Vertices from top to bottom; the rows down to the middle vertex lie
    // between the long edge and the upper short one, the rest between the
    // long edge and the lower one.
    const SDL_FPoint* p[3] = {&v[0].position, &v[1].position, &v[2].position};
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    if (p[2]->y < p[1]->y) std::swap(p[1], p[2]);
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    const EdgeStep e02(*p[0], *p[2]), e01(*p[0], *p[1]), e12(*p[1], *p[2]);
    // Rows whose centre is in [top, bottom).
    const int yFrom = std::max(clip.y, e02.firstRow);
    const int yMid = e12.firstRow;
    const int yTo = std::min(clip.y + clip.h, FirstCentreFrom(p[2]->y));
    auto* base = static_cast<uint8_t*>(surface->pixels);
    if constexpr (Flat) {
        // One colour: each row is a run of equal pixels between the two
        // edges, within the clip (which lies within the target).
        const int64_t clipLeft = clip.x, clipRight = clip.x + clip.w;
        const uint32_t pixel = 0xFF000000u | flat;
        const auto Rows = [&](int from, int to, const EdgeStep& a, const EdgeStep& b) {
            if (from >= to) return;
            int64_t xa = a.At(from), xb = b.At(from);
            uint8_t* line = base + std::ptrdiff_t(from) * surface->pitch;
            for (int y = from; y < to; ++y, xa += a.step, xb += b.step, line += surface->pitch) {
                const int64_t l = std::max(clipLeft, (std::min(xa, xb) + 32767) >> 16);
                const int64_t r = std::min(clipRight, (std::max(xa, xb) + 32767) >> 16);
                if (r <= l) continue;
                auto* row = reinterpret_cast<uint32_t*>(line) + l;
                const int n = int(r - l);
                if constexpr (Blend) {
                    BlendRow(row, n, flat, uint8_t(flatAlpha));
                } else {
                    FillPixels(row, n, pixel);
                }
            }
        };
        Rows(yFrom, std::min(yMid, yTo), e02, e01);
        Rows(std::max(yFrom, yMid), yTo, e02, e12);
        return;
    }
    constexpr int32_t kTop = 255 * 65536 + 65535;
    TriangleSides sides(e02, e01, e12, yMid, yFrom);
    for (int y = yFrom; y < yTo; ++y, sides.Next()) {
        sides.Enter(y);
        // Columns whose centre is in [left, right). The row's colours are
        // stepped from its first column within the target, whatever the clip
        // rectangle keeps, so that a clipped draw gives the same pixels.
        const int64_t width = surface->w;
        const int rowFrom = int(std::clamp<int64_t>(sides.FirstColumn(), 0, width));
        const int rowTo = int(std::clamp<int64_t>(sides.EndColumn(), 0, width));
        const int xFrom = std::max(clip.x, rowFrom);
        const int xTo = std::min(clip.x + clip.w, rowTo);
        const int n = xTo - xFrom, rowN = rowTo - rowFrom;
        if (n <= 0) continue;
        const float ox = float(rowFrom) + 0.5f - x0, oy = float(y) + 0.5f - y0;
        int32_t c[4], s[4];
        for (int i = kFirst; i < kChannels; ++i) {
            c[i] = std::clamp(int32_t((start[i] + dx[i] * ox + dy[i] * oy) * 65536.0f), 0, kTop);
            s[i] = step[i];
            // Pixel centres lie inside the triangle, so the colour stays
            // between the vertices' own; rounding may still step it just out.
            const int64_t end = int64_t(c[i]) + int64_t(s[i]) * (rowN - 1);
            if (rowN > 1 && (end < 0 || end > kTop))
                s[i] = int32_t((std::clamp<int64_t>(end, 0, kTop) - c[i]) / (rowN - 1));
            c[i] = int32_t(int64_t(c[i]) + int64_t(s[i]) * (xFrom - rowFrom));
        }
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch) + xFrom;
        if constexpr (AlphaOnly) {
            for (int i = 0; i < n; ++i) {
                row[i] = Over(row[i], flat, uint32_t(c[3] >> 16));
                c[3] += s[3];
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t src = (uint32_t(c[0] >> 16) << R) | (uint32_t(c[1] >> 16) << G) |
                                 (uint32_t(c[2] >> 16) << B);
            if constexpr (Blend) {
                row[i] = Over(row[i], src, uint32_t(c[3] >> 16));
            } else {
                row[i] = 0xFF000000u | src;
            }
            for (int k = 0; k < kChannels; ++k) c[k] += s[k];
        }
    }
}

// Where a triangle marking a smooth edge (c, a, b) reaches: the edge's
// outward unit normal, and the distance of c from its line.
struct SmoothEdge {
    float nx = 0.0f, ny = 0.0f, depth = 0.0f;
};
SmoothEdge EdgeOf(const SDL_Vertex* v) {
    const SDL_FPoint c = v[0].position, a = v[1].position, b = v[2].position;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len = std::sqrt(ex * ex + ey * ey);
    if (!(len > 1e-6f)) return {};
    SmoothEdge e{ey / len, -ex / len, 0.0f};
    e.depth = e.nx * (a.x - c.x) + e.ny * (a.y - c.y);
    if (e.depth < 0.0f) e = SmoothEdge{-e.nx, -e.ny, -e.depth};
    return e;
}

// The triangle (c, a, b) scaled about c so that its edge a-b moves out by
// `by` pixels (in by a negative amount).
void Scaled(const SDL_Vertex* v, const SmoothEdge& e, float by, SDL_FPoint& a, SDL_FPoint& b) {
    const float k = (e.depth + by) / e.depth;
    const SDL_FPoint c = v[0].position;
    a = {c.x + (v[1].position.x - c.x) * k, c.y + (v[1].position.y - c.y) * k};
    b = {c.x + (v[2].position.x - c.x) * k, c.y + (v[2].position.y - c.y) * k};
}

// A triangle marking a smooth edge: its pixels up to half a pixel beyond the
// edge (the triangle scaled about its first corner, so that the slices of one
// fan still meet along their shared sides), opaque where the edge is more than
// half a pixel away, else blended by the share of the pixel inside the edge.
template <int R, int G, int B>
void ShadeSmoothEdge(const SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* v,
                     const SmoothEdge& e) {
    SDL_FPoint a, b;
    Scaled(v, e, 0.5f, a, b);
    const SDL_FPoint c = v[0].position;
    const uint32_t colour = (uint32_t(v[0].color.r) << R) | (uint32_t(v[0].color.g) << G) |
                            (uint32_t(v[0].color.b) << B);
    // Distance beyond the edge of a pixel's centre: d = nx * x + ny * y - k.
    const float k = e.nx * v[1].position.x + e.ny * v[1].position.y;
    const float inverseNx = std::abs(e.nx) > 1e-6f ? 1.0f / e.nx : 0.0f;
    // The rows the band can reach: those of the edge, grown by its reach.
    const float bandTop = std::min(a.y, b.y) - 1.0f, bandBottom = std::max(a.y, b.y) + 1.0f;
    const SDL_FPoint* p[3] = {&c, &a, &b};
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    if (p[2]->y < p[1]->y) std::swap(p[1], p[2]);
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    const EdgeStep e02(*p[0], *p[2]), e01(*p[0], *p[1]), e12(*p[1], *p[2]);
    const int yFrom = std::max(clip.y, e02.firstRow);
    const int yMid = e12.firstRow;
    const int yTo = std::min(clip.y + clip.h, FirstCentreFrom(p[2]->y));
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const int64_t clipLeft = clip.x, clipRight = clip.x + clip.w;
    TriangleSides sides(e02, e01, e12, yMid, yFrom);
    for (int y = yFrom; y < yTo; ++y, sides.Next()) {
        sides.Enter(y);
        const int64_t l = std::max(clipLeft, sides.FirstColumn());
        const int64_t r = std::min(clipRight, sides.EndColumn());
        if (r <= l) continue;
        const int xFrom = int(l), xTo = int(r);
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch);
        const float sy = float(y) + 0.5f;
        if (sy < bandTop || sy > bandBottom) {
            // A row the edge's band does not reach.
            FillPixels(row + xFrom, xTo - xFrom, 0xFF000000u | colour);
            continue;
        }
        // Columns whose centre is more than half a pixel inside the edge:
        // those before (or after) where d = -0.5 crosses the row.
        const float rowD = e.ny * sy - k;  // d at x = 0
        int solidFrom = xFrom, solidTo = xFrom;
        if (e.nx > 1e-6f) {
            solidTo = std::clamp(FirstCentreFrom((-0.5f - rowD) * inverseNx), xFrom, xTo);
        } else if (e.nx < -1e-6f) {
            solidFrom = std::clamp(FirstCentreFrom((-0.5f - rowD) * inverseNx), xFrom, xTo);
            solidTo = xTo;
        } else if (rowD + e.nx * (float(xFrom) + 0.5f) <= -0.5f) {
            solidTo = xTo;
        }
        const auto Blend = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const float d = rowD + e.nx * (float(x) + 0.5f);
                const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f) * 255.0f + 0.5f;
                row[x] = Over(row[x], colour, uint32_t(alpha));
            }
        };
        Blend(xFrom, solidFrom);
        if (solidTo > solidFrom)
            FillPixels(row + solidFrom, solidTo - solidFrom, 0xFF000000u | colour);
        Blend(std::max(solidFrom, solidTo), xTo);
    }
}

template <int R, int G, int B>
void ShadeAll(const SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* vertices,
              int count) {
    const float clipX0 = float(clip.x), clipX1 = float(clip.x + clip.w);
    const float clipY0 = float(clip.y), clipY1 = float(clip.y + clip.h);
    for (int i = 0; i + 2 < count; i += 3) {
        const SDL_Vertex* v = vertices + i;
        // A triangle wholly beside the clip rectangle touches none of its
        // pixels (a pixel is the triangle's when its centre lies inside).
        // A smooth edge reaches a little further (see kSmoothEdgeReach).
        const bool smooth = MarksSmoothEdge(v);
        const float grow = smooth ? kSmoothEdgeReach : 0.0f;
        const float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x}) - grow;
        const float x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x}) + grow;
        const float y0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y}) - grow;
        const float y1 = std::max({v[0].position.y, v[1].position.y, v[2].position.y}) + grow;
        if (!(x1 > clipX0 && x0 < clipX1 && y1 > clipY0 && y0 < clipY1)) continue;
        if (smooth) {
            const SmoothEdge e = EdgeOf(v);
            if (e.depth > 0.5f) {
                ShadeSmoothEdge<R, G, B>(surface, clip, v, e);
                continue;
            }
        }
        const int a0 = v[0].color.a, a1 = v[1].color.a, a2 = v[2].color.a;
        const auto Same = [](const SDL_Color& a, const SDL_Color& b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        const bool flat = Same(v[0].color, v[1].color) && Same(v[0].color, v[2].color);
        if (a0 == 255 && a1 == 255 && a2 == 255) {
            if (flat) {
                ShadeTriangle<false, true, R, G, B>(surface, clip, v);
            } else {
                ShadeTriangle<false, false, R, G, B>(surface, clip, v);
            }
        } else if (a0 || a1 || a2) {
            const auto SameRgb = [](const SDL_Color& a, const SDL_Color& b) {
                return a.r == b.r && a.g == b.g && a.b == b.b;
            };
            if (flat) {
                ShadeTriangle<true, true, R, G, B>(surface, clip, v);
            } else if (SameRgb(v[0].color, v[1].color) && SameRgb(v[0].color, v[2].color)) {
                ShadeTriangle<true, false, R, G, B, true>(surface, clip, v);
            } else {
                ShadeTriangle<true, false, R, G, B>(surface, clip, v);
            }
        }
    }
}

}  // namespace

void SmoothEdgeTriangles(const SDL_Vertex* vertices, int count, std::vector<SDL_Vertex>& out) {
    for (int i = 0; i + 2 < count; i += 3) {
        const SDL_Vertex* v = vertices + i;
        const SmoothEdge e = MarksSmoothEdge(v) ? EdgeOf(v) : SmoothEdge{};
        if (!(e.depth > 0.5f)) {
            out.insert(out.end(), v, v + 3);
            continue;
        }
        SDL_Color solid = v[0].color, clear = v[0].color;
        clear.a = 0;
        SDL_FPoint in0, in1, out0, out1;
        Scaled(v, e, -0.5f, in0, in1);
        Scaled(v, e, 0.5f, out0, out1);
        const SDL_FPoint t = {0.0f, 0.0f};
        out.push_back({v[0].position, solid, t});
        out.push_back({in0, solid, t});
        out.push_back({in1, solid, t});
        out.push_back({in0, solid, t});
        out.push_back({out0, clear, t});
        out.push_back({out1, clear, t});
        out.push_back({in0, solid, t});
        out.push_back({out1, clear, t});
        out.push_back({in1, solid, t});
    }
}

bool FillShadedTriangles(SDL_Renderer* renderer, const SDL_Vertex* vertices, int count,
                         const SDL_Rect* known) {
    SDL_Surface* surface = DirectTarget(renderer);
    if (!surface) return false;
    SDL_Rect clip;
    if (!ClipFor(renderer, surface, known, clip)) return true;
    const SDL_PixelFormat& f = *surface->format;
    if (f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0) {
        ShadeAll<16, 8, 0>(surface, clip, vertices, count);
    } else {
        ShadeAll<0, 8, 16>(surface, clip, vertices, count);
    }
    return true;
}

namespace {

// SDL's blended rectangle fill, pixel for pixel: each byte of a pixel times
// `inva` (255 less the colour's alpha) / 255, rounded down, plus the byte of
// `add` (the colour premultiplied by its alpha, rounded down, and the alpha
// itself); `keep` clears the byte of a target without alpha, as SDL does.
// With SSE2, four pixels at a time, each byte in a 16-bit lane: x / 255 for x
// up to 255 * 255 is exactly (x * 0x8081) >> 23.
void BlendFillRect(uint8_t* base, int pitch, const SDL_Rect& r, uint32_t add, uint32_t inva,
                   uint32_t keep) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i addv = _mm_unpacklo_epi8(_mm_set1_epi32(int(add)), zero);
    const __m128i invv = _mm_set1_epi16(short(inva));
    const __m128i magic = _mm_set1_epi16(short(0x8081));
    const __m128i keepv = _mm_set1_epi32(int(keep));
    const auto Blend = [&](__m128i wide) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(wide, invv), magic), 7),
                             addv);
    };
    if (r.w < 4) {
        // A strip narrower than four pixels (the vignette's sides are mostly
        // one or two wide): each column four rows at a time, by the same
        // arithmetic, instead of a row's setup for one pixel.
        for (int x = r.x; x < r.x + r.w; ++x) {
            auto* at = base + std::ptrdiff_t(r.y) * pitch + std::ptrdiff_t(x) * 4;
            int y = 0;
            for (; y + 4 <= r.h; y += 4, at += 4 * std::ptrdiff_t(pitch)) {
                auto* p0 = reinterpret_cast<uint32_t*>(at);
                auto* p1 = reinterpret_cast<uint32_t*>(at + pitch);
                auto* p2 = reinterpret_cast<uint32_t*>(at + 2 * std::ptrdiff_t(pitch));
                auto* p3 = reinterpret_cast<uint32_t*>(at + 3 * std::ptrdiff_t(pitch));
                const __m128i p = _mm_set_epi32(int(*p3), int(*p2), int(*p1), int(*p0));
                const __m128i lo = Blend(_mm_unpacklo_epi8(p, zero));
                const __m128i hi = Blend(_mm_unpackhi_epi8(p, zero));
                const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), keepv);
                *p0 = uint32_t(_mm_cvtsi128_si32(out));
                *p1 = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
                *p2 = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
                *p3 = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 12)));
            }
            for (; y < r.h; ++y, at += pitch) {
                auto* px = reinterpret_cast<uint32_t*>(at);
                const __m128i p = Blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*px)), zero));
                *px = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero))) & keep;
            }
        }
        return;
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * pitch) + r.x;
        int i = 0;
        for (; i + 4 <= r.w; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            const __m128i lo = Blend(_mm_unpacklo_epi8(p, zero));
            const __m128i hi = Blend(_mm_unpackhi_epi8(p, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), keepv));
        }
        // The last one to three pixels one at a time.
        for (; i < r.w; ++i) {
            const __m128i p = Blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[i])), zero));
            row[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero))) & keep;
        }
    }
#else
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * pitch) + r.x;
        for (int i = 0; i < r.w; ++i) {
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= (((row[i] >> shift) & 0xFFu) * inva / 255u + ((add >> shift) & 0xFFu))
                       << shift;
            row[i] = out & keep;
        }
    }
#endif
}

}  // namespace

// Rectangles are written by hand: bench/game/fill_bench (450 x 800 software
// target, one core, load about 16) measured an opaque window-sized fill at
// 27.9 us against SDL_RenderFillRectF's 38.5 us; a blended one, four pixels at
// a time, gives SDL's very pixels in far fewer instructions (SDL's own was
// faster than a plain loop of one pixel at a time).
bool FillRect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_Color color, SDL_BlendMode mode) {
    if (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND) return false;
    SDL_Surface* surface = DirectTarget(renderer);
    if (!surface) return false;
    SDL_RenderFlush(renderer);
    SDL_Rect clip;
    if (!ClipOf(renderer, surface, clip)) return true;
    // SDL's software renderer truncates the corner and the size, at least
    // one pixel each way.
    SDL_Rect r{int(rect.x), int(rect.y), std::max(int(rect.w), 1), std::max(int(rect.h), 1)};
    if (!SDL_IntersectRect(&r, &clip, &r)) return true;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    if (mode == SDL_BLENDMODE_BLEND && color.a != 255) {
        const SDL_PixelFormat& f = *surface->format;
        const uint32_t a = color.a;
        uint32_t add = (color.r * a / 255u) << f.Rshift | (color.g * a / 255u) << f.Gshift |
                       (color.b * a / 255u) << f.Bshift;
        if (f.Amask) add |= a << f.Ashift;
        const uint32_t keep = f.Amask ? 0xFFFFFFFFu : (f.Rmask | f.Gmask | f.Bmask);
        BlendFillRect(base, surface->pitch, r, add, 255u - a, keep);
        return true;
    }
    const uint32_t pixel = SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a);
    for (int y = r.y; y < r.y + r.h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch) + r.x,
                    r.w, pixel);
    return true;
}

bool BlendImage(SDL_Renderer* renderer, const SDL_Surface* image, const SDL_FRect& dst,
                SDL_Color tint) {
    SDL_Surface* surface = DirectTarget(renderer);
    if (!surface) return false;
    if (!image || image->format->format != SDL_PIXELFORMAT_ARGB8888 || tint.a == 0 ||
        !(dst.w > 0.0f) || !(dst.h > 0.0f))
        return true;
    SDL_RenderFlush(renderer);
    SDL_Rect clip;
    if (!ClipOf(renderer, surface, clip)) return true;
    // Pixel columns and rows whose centres the rectangle covers.
    const int x0 = std::max(clip.x, FirstCentreFrom(dst.x));
    const int x1 = std::min(clip.x + clip.w, FirstCentreFrom(dst.x + dst.w));
    const int y0 = std::max(clip.y, FirstCentreFrom(dst.y));
    const int y1 = std::min(clip.y + clip.h, FirstCentreFrom(dst.y + dst.h));
    if (x1 <= x0 || y1 <= y0) return true;
    const SDL_PixelFormat& f = *surface->format;
    // The tint in the target's channel order, each channel 0-256.
    const uint32_t tr = tint.r + (tint.r >> 7), tg = tint.g + (tint.g >> 7),
                   tb = tint.b + (tint.b >> 7), ta = tint.a + (tint.a >> 7);
    const float sx = float(image->w) / dst.w, sy = float(image->h) / dst.h;
    thread_local std::vector<int> columns;
    columns.resize(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[size_t(x - x0)] = std::clamp(int((float(x) + 0.5f - dst.x) * sx), 0, image->w - 1);
    auto* base = static_cast<uint8_t*>(surface->pixels);
    for (int y = y0; y < y1; ++y) {
        const int v = std::clamp(int((float(y) + 0.5f - dst.y) * sy), 0, image->h - 1);
        const auto* src = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(image->pixels) + std::ptrdiff_t(v) * image->pitch);
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch);
        for (int x = x0; x < x1; ++x) {
            const uint32_t s = src[columns[size_t(x - x0)]];
            const uint32_t a = ((s >> 24) * ta) >> 8;
            if (a == 0) continue;
            const uint32_t r = (((s >> 16) & 0xFF) * tr) >> 8, g = (((s >> 8) & 0xFF) * tg) >> 8,
                           b = ((s & 0xFF) * tb) >> 8;
            row[x] = Over(row[x], (r << f.Rshift) | (g << f.Gshift) | (b << f.Bshift), a);
        }
    }
    return true;
}

// Whether the renderer is an accelerated one (remembered for the last one
// asked about; a stale answer for a new renderer at the same address would
// only cost speed). SDL's software renderer blends a triangle through a
// temporary surface, so there rows of rectangles are cheaper.
bool DrawsOnAGpu(SDL_Renderer* renderer) {
    static SDL_Renderer* last = nullptr;
    static bool accelerated = false;
    if (renderer != last) {
        SDL_RendererInfo info{};
        accelerated = SDL_GetRendererInfo(renderer, &info) == 0 &&
                      (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        last = renderer;
    }
    return accelerated;
}

bool SetDirectTarget(SDL_Renderer* renderer, SDL_Surface* surface) {
    auto& targets = Targets();
    std::erase_if(targets, [&](const auto& t) { return t.first == renderer; });
    if (!renderer || !surface) return true;
    if (!Qualifies(surface)) return false;
    targets.emplace_back(renderer, surface);
    return true;
}

SDL_Surface* DirectTarget(SDL_Renderer* renderer) {
    for (const auto& [r, s] : Targets())
        if (r == renderer) return s;
    return nullptr;
}

void FillConvexSpans(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     std::vector<SDL_FRect>& rows, const SDL_Rect* known) {
    if (count < 3 || color.a == 0) return;
    if (SDL_Surface* surface = DirectTarget(renderer)) {
        // Whatever the renderer still holds must land underneath first.
        SDL_Rect clip;
        if (!ClipFor(renderer, surface, known, clip)) return;
        if (count == 3) {
            // A triangle (the world's translucent ones of one colour, a
            // flame's halo) by the triangles' own row stepping: the same
            // columns, those whose centre is inside, in less work a row.
            const SDL_Vertex v[3] = {{points[0], color, {0.0f, 0.0f}},
                                     {points[1], color, {0.0f, 0.0f}},
                                     {points[2], color, {0.0f, 0.0f}}};
            const SDL_PixelFormat& f = *surface->format;
            const bool rgb = f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0;
            if (color.a == 255) {
                rgb ? ShadeTriangle<false, true, 16, 8, 0>(surface, clip, v)
                    : ShadeTriangle<false, true, 0, 8, 16>(surface, clip, v);
            } else {
                rgb ? ShadeTriangle<true, true, 16, 8, 0>(surface, clip, v)
                    : ShadeTriangle<true, true, 0, 8, 16>(surface, clip, v);
            }
            return;
        }
        const uint32_t pixel = SDL_MapRGB(surface->format, color.r, color.g, color.b);
        auto* base = static_cast<uint8_t*>(surface->pixels);
        ScanRows(points, count, surface->h, [&](int y, float l, float r) {
            if (y < clip.y || y >= clip.y + clip.h) return;
            const int from = std::max(clip.x, int(l));
            const int to = std::min(clip.x + clip.w, int(r));
            if (to <= from) return;
            auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch);
            BlendRow(row + from, to - from, pixel, color.a);
        });
        return;
    }
    if (DrawsOnAGpu(renderer)) {
        // A graphics device fills and blends triangles itself: the polygon
        // as a fan, whose triangles share edges without overlapping.
        thread_local std::vector<SDL_Vertex> fan;
        fan.clear();
        for (int i = 1; i + 1 < count; ++i)
            for (const SDL_FPoint& p : {points[0], points[i], points[i + 1]})
                fan.push_back(SDL_Vertex{p, color, {0.0f, 0.0f}});
        SDL_SetRenderDrawBlendMode(renderer,
                                   color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, fan.data(), static_cast<int>(fan.size()), nullptr, 0);
        return;
    }
    int viewportH = 0;
    SDL_GetRendererOutputSize(renderer, nullptr, &viewportH);
    rows.clear();
    ScanRows(points, count, viewportH, [&](int y, float l, float r) {
        rows.push_back(SDL_FRect{l, float(y), r - l, 1.0f});
    });
    if (rows.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectsF(renderer, rows.data(), static_cast<int>(rows.size()));
}

void SmoothConvexTriangles(const SDL_FPoint* points, int count, const SDL_FPoint* hole,
                           int holeCount, SDL_Color color, std::vector<SDL_Vertex>& core,
                           std::vector<SDL_Vertex>& band) {
    if (count < 3 || color.a == 0) return;
    thread_local std::vector<SDL_FPoint> outer, inner, outerOffset, innerOffset;
    const bool outerSign = Distinct(points, count, outer);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const SDL_FPoint& p : outer)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
        y1 = std::max(y1, p.y);
    const SDL_Color clear{color.r, color.g, color.b, 0};
    const auto Tri = [](std::vector<SDL_Vertex>& to, SDL_FPoint a, SDL_Color ca, SDL_FPoint b,
                        SDL_Color cb, SDL_FPoint c, SDL_Color cc) {
        to.push_back(SDL_Vertex{a, ca, {0.0f, 0.0f}});
        to.push_back(SDL_Vertex{b, cb, {0.0f, 0.0f}});
        to.push_back(SDL_Vertex{c, cc, {0.0f, 0.0f}});
    };
    const auto Shift = [](SDL_FPoint p, SDL_FPoint d, float k) {
        return SDL_FPoint{p.x + d.x * k, p.y + d.y * k};
    };
    bool holeSmooth = false;
    if (hole && holeCount >= 3) {
        const bool innerSign = Distinct(hole, holeCount, inner);
        holeSmooth = inner.size() == outer.size() && inner.size() >= 3;
        if (holeSmooth) HalfPixelOffsets(inner, innerSign, innerOffset);
    }
    if (outer.size() < 3 || x1 - x0 < 2.0f || y1 - y0 < 2.0f || (hole && !holeSmooth)) {
        // Too small to shrink (or a hole without partners): hard edges.
        if (hole && holeCount == count) {
            for (int i = 0; i < count; ++i) {
                const int j = (i + 1) % count;
                Tri(core, points[i], color, points[j], color, hole[j], color);
                Tri(core, points[i], color, hole[j], color, hole[i], color);
            }
        } else if (!hole) {
            for (int i = 1; i + 1 < count; ++i)
                Tri(core, points[0], color, points[i], color, points[i + 1], color);
        }
        return;
    }
    HalfPixelOffsets(outer, outerSign, outerOffset);
    const size_t n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const SDL_FPoint in0 = Shift(outer[i], outerOffset[i], -1.0f);
        const SDL_FPoint in1 = Shift(outer[j], outerOffset[j], -1.0f);
        const SDL_FPoint out0 = Shift(outer[i], outerOffset[i], 1.0f);
        const SDL_FPoint out1 = Shift(outer[j], outerOffset[j], 1.0f);
        Tri(band, in0, color, out0, clear, out1, clear);
        Tri(band, in0, color, out1, clear, in1, color);
        if (holeSmooth) {
            // The ring between the shrunk outline and the grown hole, and
            // the hole's own fading band.
            const SDL_FPoint h0 = Shift(inner[i], innerOffset[i], 1.0f);
            const SDL_FPoint h1 = Shift(inner[j], innerOffset[j], 1.0f);
            const SDL_FPoint g0 = Shift(inner[i], innerOffset[i], -1.0f);
            const SDL_FPoint g1 = Shift(inner[j], innerOffset[j], -1.0f);
            Tri(core, in0, color, in1, color, h1, color);
            Tri(core, in0, color, h1, color, h0, color);
            Tri(band, h0, color, g0, clear, g1, clear);
            Tri(band, h0, color, g1, clear, h1, color);
        } else if (i > 0 && i + 1 < n) {
            const SDL_FPoint first = Shift(outer[0], outerOffset[0], -1.0f);
            Tri(core, first, color, in0, color, in1, color);
        }
    }
}

void FillConvexSmooth(SDL_Renderer* renderer, const SDL_FPoint* points, int count,
                      const SDL_FPoint* hole, int holeCount, SDL_Color color,
                      std::vector<SDL_FRect>& rows) {
    if (count < 3 || color.a == 0) return;
    if (holeCount < 3) hole = nullptr;
    if (SDL_Surface* surface = DirectTarget(renderer)) {
        SDL_RenderFlush(renderer);
        SDL_Rect clip;
        if (!ClipOf(renderer, surface, clip)) return;
        float top = points[0].y, bottom = points[0].y;
        for (int i = 1; i < count; ++i)
            top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
        const int y0 = std::max(clip.y, int(std::floor(std::clamp(top, -1e7f, 1e7f))));
        const int y1 = std::min(clip.y + clip.h, int(std::ceil(std::clamp(bottom, -1e7f, 1e7f))));
        if (y1 <= y0) return;
        thread_local std::vector<Extent> outer, inner;
        SubRowExtents(points, count, y0, y1 - y0, outer);
        if (hole) SubRowExtents(hole, holeCount, y0, y1 - y0, inner);
        const uint32_t pixel = SDL_MapRGB(surface->format, color.r, color.g, color.b);
        const float alphaPerSample = float(color.a) / kSubRows;
        auto* base = static_cast<uint8_t*>(surface->pixels);
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch);
            const size_t at = size_t(y - y0) * kSubRows;
            SmoothRow(outer.data() + at, hole ? inner.data() + at : nullptr, clip.x,
                      clip.x + clip.w, [&](int from, int to, float coverage) {
                          const int alpha = int(coverage * alphaPerSample + 0.5f);
                          if (alpha <= 0) return;
                          BlendRow(row + from, to - from, pixel, uint8_t(std::min(alpha, 255)));
                      });
        }
        return;
    }
    if (DrawsOnAGpu(renderer)) {
        thread_local std::vector<SDL_Vertex> core, band;
        core.clear();
        band.clear();
        SmoothConvexTriangles(points, count, hole, holeCount, color, core, band);
        SDL_SetRenderDrawBlendMode(renderer,
                                   color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, core.data(), int(core.size()), nullptr, 0);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, band.data(), int(band.size()), nullptr, 0);
        return;
    }
    if (!hole) FillConvexSpans(renderer, points, count, color, rows);
}

void FadedFanTriangles(const SDL_FPoint* points, int count, SDL_Color color,
                       std::vector<SDL_Vertex>& out) {
    if (count < 3) return;
    SDL_FPoint centre{0.0f, 0.0f};
    for (int i = 0; i < count; ++i) centre.x += points[i].x, centre.y += points[i].y;
    centre.x /= float(count), centre.y /= float(count);
    SDL_Color edge = color;
    color.a = 255;
    edge.a = kSmoothEdgeAlpha;
    for (int i = 0; i < count; ++i) {
        out.push_back(SDL_Vertex{centre, color, {0.0f, 0.0f}});
        out.push_back(SDL_Vertex{points[i], edge, {0.0f, 0.0f}});
        out.push_back(SDL_Vertex{points[(i + 1) % count], edge, {0.0f, 0.0f}});
    }
}

void FillConvexFaded(SDL_Renderer* renderer, const SDL_FPoint* points, int count, SDL_Color color,
                     const SDL_Rect* known) {
    if (count < 3) return;
    SDL_Surface* surface = DirectTarget(renderer);
    if (!surface) {
        thread_local std::vector<SDL_Vertex> fan, out;
        fan.clear();
        out.clear();
        FadedFanTriangles(points, count, color, fan);
        SmoothEdgeTriangles(fan.data(), int(fan.size()), out);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, out.data(), int(out.size()), nullptr, 0);
        return;
    }
    SDL_Rect clip;
    if (!ClipFor(renderer, surface, known, clip)) return;
    // Each edge's line as d = nx * x + ny * y - k, d > 0 outside, and the
    // heights it is looked at from: a pixel a pixel or more above or below
    // an edge takes its distance from the edges nearer (of a convex outline
    // they are the ones the farthest-beyond distance comes from there).
    constexpr int kMostEdges = 64;
    float nx[kMostEdges], ny[kMostEdges], k[kMostEdges], inverse[kMostEdges];
    float ylo[kMostEdges], yhi[kMostEdges];
    float cx = 0.0f, cy = 0.0f, top = points[0].y, bottom = points[0].y;
    float left = points[0].x, right = points[0].x;
    for (int i = 0; i < count; ++i) {
        cx += points[i].x, cy += points[i].y;
        top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
        left = std::min(left, points[i].x), right = std::max(right, points[i].x);
    }
    cx /= float(count), cy /= float(count);
    int n = 0;
    for (int i = 0; i < count && n < kMostEdges; ++i) {
        const SDL_FPoint a = points[i], b = points[(i + 1) % count];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = std::sqrt(ex * ex + ey * ey);
        if (!(len > 1e-4f)) continue;
        float ux = ey / len, uy = -ex / len;
        if (ux * (cx - a.x) + uy * (cy - a.y) > 0.0f) ux = -ux, uy = -uy;
        nx[n] = ux, ny[n] = uy, k[n] = ux * a.x + uy * a.y;
        inverse[n] = std::abs(ux) > 1e-6f ? 1.0f / ux : 0.0f;
        ylo[n] = std::min(a.y, b.y) - 1.0f, yhi[n] = std::max(a.y, b.y) + 1.0f;
        ++n;
    }
    if (n < 3 || !std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(left) ||
        !std::isfinite(right))
        return;
    const uint32_t colour = SDL_MapRGB(surface->format, color.r, color.g, color.b);
    // Rows (and columns) whose centre lies within half a pixel of the
    // polygon's height (width): a sharp corner's mitre is cut there, so the
    // pixels touched stay within a pixel of the corners' bounds.
    const int y0 = std::max(clip.y, FirstCentreFrom(std::max(top, -1e7f) - 0.5f));
    const int y1 = std::min(clip.y + clip.h, FirstCentreFrom(std::min(bottom, 1e7f) + 0.5f));
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const float clipL = std::max(float(clip.x) - 1.0f, left - 0.5f);
    const float clipR = std::min(float(clip.x + clip.w) + 1.0f, right + 0.5f);
    // The edges in the order the rows reach them; those a row looks at are
    // kept in a short list, joined as the rows reach them and left when they
    // have passed (a few of the outline's edges at any height).
    int order[kMostEdges], active[kMostEdges];
    for (int i = 0; i < n; ++i) {
        int at = i;
        for (; at > 0 && ylo[order[at - 1]] > ylo[i]; --at) order[at] = order[at - 1];
        order[at] = i;
    }
    int reached = 0, actives = 0;
    float an[kMostEdges], ac[kMostEdges];  // the row's edges: nx, and d at x = 0
    for (int y = y0; y < y1; ++y) {
        const float sy = float(y) + 0.5f;
        while (reached < n && ylo[order[reached]] <= sy) active[actives++] = order[reached++];
        int kept = 0;
        for (int a = 0; a < actives; ++a)
            if (yhi[active[a]] >= sy) active[kept++] = active[a];
        actives = kept;
        // Where along the row d stays below 0.5 (and -0.5) for every edge:
        // after the left-facing edges' crossings, before the right-facing.
        float l = clipL, r = clipR, sl = clipL, sr = clipR;
        bool none = false, solidNone = false;
        int m = 0;
        for (int a = 0; a < actives; ++a) {
            const int i = active[a];
            const float c = ny[i] * sy - k[i];
            an[m] = nx[i], ac[m] = c, ++m;
            if (nx[i] > 1e-6f) {
                r = std::min(r, (0.5f - c) * inverse[i]);
                sr = std::min(sr, (-0.5f - c) * inverse[i]);
            } else if (nx[i] < -1e-6f) {
                l = std::max(l, (0.5f - c) * inverse[i]);
                sl = std::max(sl, (-0.5f - c) * inverse[i]);
            } else {
                none |= c >= 0.5f;
                solidNone |= c > -0.5f;
            }
        }
        if (none || m == 0 || !(r > l)) continue;
        // Columns whose centre lies in (l, r): faded; in [sl, sr): solid.
        const int from = std::max(clip.x, FirstCentreFrom(l));
        const int to = std::min(clip.x + clip.w, FirstCentreFrom(r));
        if (to <= from) continue;
        int solidFrom = to, solidTo = to;
        if (!solidNone && sr >= sl) {
            solidFrom = std::clamp(FirstCentreFrom(sl), from, to);
            solidTo = std::clamp(FirstCentreFrom(sr), solidFrom, to);
        }
        auto* row = reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(y) * surface->pitch);
        const auto Fade = [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                const float px = float(x) + 0.5f;
                float d = an[0] * px + ac[0];
                for (int i = 1; i < m; ++i) d = std::max(d, an[i] * px + ac[i]);
                const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f) * 255.0f + 0.5f;
                if (alpha >= 1.0f) row[x] = Over(row[x], colour, uint32_t(alpha));
            }
        };
        Fade(from, solidFrom);
        if (solidTo > solidFrom)
            FillPixels(row + solidFrom, solidTo - solidFrom, 0xFF000000u | colour);
        Fade(std::max(solidFrom, solidTo), to);
    }
}

}  // namespace platform::sdl
