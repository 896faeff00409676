#include "platform/sdl/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

namespace {

// Mixes 64 bits into a running hash.
constexpr uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}
uint64_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
uint64_t Bits(SDL_Color c) {
    return uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24;
}
uint64_t Bits(const SDL_Rect& r) {
    return Mix(uint64_t(uint32_t(r.x)) << 32 | uint32_t(r.y),
               uint64_t(uint32_t(r.w)) << 32 | uint32_t(r.h));
}

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// SDL's rectangle arithmetic, inline: the damage is worked out from many
// thousands of these a frame.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// SDL_IntersectRect: the overlap of a and b in out (empty, and false, when
// they do not overlap). `out` may be either of them.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    if (Empty(a) || Empty(b)) {
        out.w = out.h = 0;
        return false;
    }
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return !Empty(out);
}

// SDL_HasIntersection.
bool Meets(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a) || Empty(b)) return false;
    return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) &&
           std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

}  // namespace

void DrawList::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    clipped_ = false;
    commands_.clear();
    points_.clear();
    vertices_.clear();
}

void DrawList::Swap(DrawList& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(clipped_, other.clipped_);
    std::swap(clip_, other.clip_);
    commands_.swap(other.commands_);
    points_.swap(other.points_);
    vertices_.swap(other.vertices_);
}

DrawList::Command& DrawList::Add(Kind kind) {
    Command& c = commands_.emplace_back();
    c.kind = kind;
    return c;
}

void DrawList::Seal(Command& c, float x0, float y0, float x1, float y1, uint64_t hash) {
    SDL_Rect box{0, 0, 0, 0};
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
        const float lx = std::clamp(std::floor(x0) - 1.0f, 0.0f, float(width_));
        const float ly = std::clamp(std::floor(y0) - 1.0f, 0.0f, float(height_));
        const float hx = std::clamp(std::ceil(x1) + 1.0f, 0.0f, float(width_));
        const float hy = std::clamp(std::ceil(y1) + 1.0f, 0.0f, float(height_));
        box = SDL_Rect{int(lx), int(ly), int(hx) - int(lx), int(hy) - int(ly)};
    } else {
        box = SDL_Rect{0, 0, width_, height_};  // cannot tell: anywhere
    }
    if (clipped_ && !Intersect(box, clip_, box)) box = SDL_Rect{0, 0, 0, 0};
    c.box = box;
    hash = Mix(hash, uint64_t(c.kind));
    hash = Mix(hash, clipped_ ? Bits(clip_) : 0x5Aull);
    c.hash = Mix(hash, Bits(box));
}

void DrawList::Cover(Command& c, float x0, float y0, float x1, float y1) {
    // A pixel off each edge, except at the target's own edges, beyond which
    // there is nothing to cover.
    const float lx = x0 <= 0.0f ? 0.0f : std::ceil(x0) + 1.0f;
    const float ly = y0 <= 0.0f ? 0.0f : std::ceil(y0) + 1.0f;
    const float hx = x1 >= float(width_) ? float(width_) : std::floor(x1) - 1.0f;
    const float hy = y1 >= float(height_) ? float(height_) : std::floor(y1) - 1.0f;
    if (!(hx > lx && hy > ly)) return;
    SDL_Rect cover{int(lx), int(ly), int(hx) - int(lx), int(hy) - int(ly)};
    if (clipped_ && !Intersect(cover, clip_, cover)) return;
    c.cover = cover;
}

void DrawList::Clear(SDL_Color color) {
    Command& c = Add(Kind::Clear);
    c.color = color;
    c.box = SDL_Rect{0, 0, width_, height_};
    c.hash = Mix(Mix(uint64_t(Kind::Clear), Bits(color)), Bits(c.box));
}

void DrawList::Clip(const SDL_Rect* rect) {
    Command& c = Add(Kind::Clip);
    clipped_ = rect != nullptr;
    c.noClip = !clipped_;
    if (rect) clip_ = c.clip = *rect;
    // Nothing of its own to compare: the commands it keeps in carry it.
    c.hash = Mix(uint64_t(Kind::Clip), rect ? Bits(*rect) : 0x5Aull);
}

void DrawList::Convex(const SDL_FPoint* points, int count, SDL_Color color) {
    Polygon(Kind::Convex, points, count, color, nullptr, 0);
}

void DrawList::Smooth(const SDL_FPoint* points, int count, SDL_Color color, const SDL_FPoint* hole,
                      int holeCount) {
    Polygon(Kind::Smooth, points, count, color, hole, hole ? holeCount : 0);
}

void DrawList::Faded(const SDL_FPoint* points, int count, SDL_Color color) {
    color.a = 255;
    Polygon(Kind::Faded, points, count, color, nullptr, 0);
}

void DrawList::Polygon(Kind kind, const SDL_FPoint* points, int count, SDL_Color color,
                       const SDL_FPoint* hole, int holeCount) {
    if (count < 3 || color.a == 0) return;
    if (holeCount < 3) holeCount = 0;
    Command& c = Add(kind);
    c.color = color;
    c.first = uint32_t(points_.size());
    c.count = uint32_t(count);
    c.holeCount = uint32_t(holeCount);
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    uint64_t h = Bits(color);
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& p = points[i];
        points_.push_back(p);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        h = Mix(h, Bits(p.x) << 32 | Bits(p.y));
    }
    h = Mix(h, uint64_t(holeCount));
    for (int i = 0; i < holeCount; ++i) {
        points_.push_back(hole[i]);
        h = Mix(h, Bits(hole[i].x) << 32 | Bits(hole[i].y));
    }
    // A smooth edge touches the pixels its outline crosses, which the box's
    // pixel to spare already holds; a faded outline drawn as slices by a
    // device reaches as far as marked slices do.
    const float reach = kind == Kind::Faded ? kSmoothEdgeReach : 0.0f;
    Seal(c, x0 - reach, y0 - reach, x1 + reach, y1 + reach, h);
    if (color.a == 255 && holeCount == 0) {
        // Opaque: a convex polygon spans its whole width between the heights
        // where it touches both its left and its right side (a rounded panel:
        // all but its corners' rows). A smooth edge leaves the pixels a pixel
        // in from it wholly covered, as the cover keeps off its edges.
        float leftTop = y1, leftBottom = y0, rightTop = y1, rightBottom = y0;
        for (int i = 0; i < count; ++i) {
            const SDL_FPoint& p = points[i];
            if (p.x <= x0 + 0.01f)
                leftTop = std::min(leftTop, p.y), leftBottom = std::max(leftBottom, p.y);
            if (p.x >= x1 - 0.01f)
                rightTop = std::min(rightTop, p.y), rightBottom = std::max(rightBottom, p.y);
        }
        Cover(c, x0, std::max(leftTop, rightTop), x1, std::min(leftBottom, rightBottom));
    }
}

void DrawList::Rect(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode mode) {
    Command& c = Add(Kind::Rect);
    c.rect = rect;
    c.color = color;
    c.mode = mode;
    uint64_t h = Mix(Bits(color), uint64_t(mode));
    h = Mix(h, Bits(rect.x) << 32 | Bits(rect.y));
    h = Mix(h, Bits(rect.w) << 32 | Bits(rect.h));
    Seal(c, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, h);
    if (mode == SDL_BLENDMODE_NONE) Cover(c, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
}

void DrawList::Triangles(const SDL_Vertex* vertices, int count, bool blended) {
    if (count < 3) return;
    Command& c = Add(blended ? Kind::Blended : Kind::Opaque);
    c.first = uint32_t(vertices_.size());
    c.count = uint32_t(count);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    uint64_t h = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Vertex& v = vertices[i];
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        // A vertex's place and colour in one word: the colour spread over all
        // 64 bits by an odd multiplier, so that neither can hide a change of
        // the other (a world's frame hashes some ten thousand vertices).
        h = Mix(h, (Bits(v.position.x) << 32 | Bits(v.position.y)) ^
                       (Bits(v.color) * 0x9E3779B97F4A7C15ull));
    }
    if (blended)
        for (int i = 0; i + 2 < count && !c.smoothEdges; i += 3)
            c.smoothEdges = MarksSmoothEdge(vertices + i);
    const float reach = c.smoothEdges ? kSmoothEdgeReach : 0.0f;
    Seal(c, x0 - reach, y0 - reach, x1 + reach, y1 + reach, h);
}

void DrawList::Image(SDL_Texture* texture, const SDL_Surface* pixels, uint64_t content,
                     const SDL_FRect& dst, SDL_Color tint, bool turned, double angle) {
    Command& c = Add(Kind::Image);
    c.texture = texture;
    c.pixels = pixels;
    c.rect = dst;
    c.color = tint;
    c.turned = turned;
    c.angle = angle;
    uint64_t h = Mix(content, reinterpret_cast<uintptr_t>(texture));
    h = Mix(h, reinterpret_cast<uintptr_t>(pixels));
    h = Mix(h, Bits(tint));
    h = Mix(h, Bits(dst.x) << 32 | Bits(dst.y));
    h = Mix(h, Bits(dst.w) << 32 | Bits(dst.h));
    if (turned) {
        h = Mix(h, std::bit_cast<uint64_t>(angle));
        // Turned about its centre: within the circle through its corners.
        const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
        const float r = 0.5f * std::sqrt(dst.w * dst.w + dst.h * dst.h);
        Seal(c, cx - r, cy - r, cx + r, cy + r, h);
    } else {
        Seal(c, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, h);
    }
}

SDL_Rect DrawList::Damage(const DrawList& previous) const {
    const SDL_Rect all{0, 0, width_, height_};
    areas_.clear();
    if (previous.width_ != width_ || previous.height_ != height_ || previous.commands_.empty()) {
        if (!Empty(all)) areas_.push_back(all);
        return all;
    }
    const auto& a = previous.commands_;
    const auto& b = commands_;
    // Pairs the equal commands of both lists, keeping their order: walking
    // both, a command with no partner a little ahead in the other list
    // changed. A change's place is twice the index in this frame's list of
    // the command it comes before (minus one for a command that went away).
    changes_.clear();
    covers_.clear();
    areas_.clear();
    constexpr size_t kLookAhead = 48;
    constexpr size_t kNone = ~size_t{0};
    // A command that changed (a flickering halo's triangles, a figure's runs)
    // mostly has a hash the other list does not hold at all: the bits say so
    // before the look-ahead walks 48 commands to find nothing.
    const auto Mark = [](std::vector<uint64_t>& seen, const std::vector<Command>& list) {
        seen.assign(kSeenBits / 64, 0);
        for (const Command& c : list)
            seen[(c.hash % kSeenBits) / 64] |= uint64_t{1} << (c.hash % 64);
    };
    const auto Holds = [](const std::vector<uint64_t>& seen, uint64_t hash) {
        return (seen[(hash % kSeenBits) / 64] >> (hash % 64) & 1u) != 0;
    };
    Mark(seenBefore_, a);
    Mark(seenNow_, b);
    size_t i = 0, j = 0;
    while (i < b.size() || j < a.size()) {
        if (i < b.size() && j < a.size() && a[j].hash == b[i].hash) {
            if (!Empty(b[i].cover)) covers_.push_back(i);
            ++i, ++j;
            continue;
        }
        size_t inA = kNone, inB = kNone;
        if (i < b.size() && Holds(seenBefore_, b[i].hash))
            for (size_t t = j + 1; t < a.size() && t <= j + kLookAhead; ++t)
                if (a[t].hash == b[i].hash) {
                    inA = t;
                    break;
                }
        if (j < a.size() && Holds(seenNow_, a[j].hash))
            for (size_t t = i + 1; t < b.size() && t <= i + kLookAhead; ++t)
                if (b[t].hash == a[j].hash) {
                    inB = t;
                    break;
                }
        if (inA != kNone && (inB == kNone || inA - j <= inB - i)) {
            for (; j < inA; ++j) changes_.push_back({a[j].box, 2 * i - 1});
        } else if (inB != kNone) {
            for (; i < inB; ++i) changes_.push_back({b[i].box, 2 * i});
        } else {
            if (j < a.size()) changes_.push_back({a[j++].box, 2 * i - 1});
            if (i < b.size()) {
                changes_.push_back({b[i].box, 2 * i});
                ++i;
            }
        }
    }
    // An unchanged opaque fill after a change paints over it alike in both
    // frames: each change's rectangle leaves out what such a fill covers (the
    // rest of it as up to four bands around the cover, a few at most). Only
    // the covers that meet the rectangle are looked at; a change that lies
    // within an area already taken in adds nothing (the many triangles of a
    // flame's halo or a figure's runs mostly do).
    constexpr size_t kMostPieces = 16;
    for (const Change& change : changes_) {
        SDL_Rect box;
        if (!Intersect(change.box, all, box) || Within(box)) continue;
        pieces_.assign(1, box);
        for (size_t k = 0; k < covers_.size() && !pieces_.empty(); ++k) {
            if (2 * covers_[k] <= change.at) continue;
            const SDL_Rect& cover = b[covers_[k]].cover;
            if (!Meets(box, cover)) continue;
            rest_.clear();
            for (const SDL_Rect& piece : pieces_) {
                SDL_Rect bands[4];
                const int n = Subtract(piece, cover, bands);
                rest_.insert(rest_.end(), bands, bands + n);
            }
            if (rest_.size() > kMostPieces) break;
            pieces_.swap(rest_);
        }
        for (const SDL_Rect& piece : pieces_)
            if (!Within(piece)) AddArea(piece);
    }
    SDL_Rect damage{0, 0, 0, 0};
    for (const SDL_Rect& area : areas_) damage = Union(damage, area);
    return damage;
}

bool DrawList::Within(const SDL_Rect& box) const {
    for (const SDL_Rect& area : areas_)
        if (box.x >= area.x && box.y >= area.y && box.x + box.w <= area.x + area.w &&
            box.y + box.h <= area.y + area.h)
            return true;
    return false;
}

void DrawList::AddArea(SDL_Rect box, int depth) const {
    // Drawing an area walks the whole list once: about the cost of this many
    // pixels.
    constexpr int64_t kAreaCost = 48 * 48;
    auto Size = [](const SDL_Rect& r) { return int64_t(r.w) * r.h; };
    // What drawing two rectangles as their union costs beyond drawing both
    // (both not empty).
    auto Waste = [&](const SDL_Rect& a, const SDL_Rect& c) {
        const int ax1 = a.x + a.w, ay1 = a.y + a.h, cx1 = c.x + c.w, cy1 = c.y + c.h;
        const int64_t ow = std::min(ax1, cx1) - std::max(a.x, c.x);
        const int64_t oh = std::min(ay1, cy1) - std::max(a.y, c.y);
        const int64_t shared = ow > 0 && oh > 0 ? ow * oh : 0;
        const int64_t uw = std::max(ax1, cx1) - std::min(a.x, c.x);
        const int64_t uh = std::max(ay1, cy1) - std::min(a.y, c.y);
        return uw * uh - (Size(a) + Size(c) - shared) - kAreaCost;
    };
    if (Empty(box)) return;
    if (depth > 32) {
        // A guard against long chains of splits and joins: the bounds of
        // everything are always right.
        for (const SDL_Rect& area : areas_) box = Union(box, area);
        areas_.assign(1, box);
        return;
    }
    for (;;) {
        size_t joined = areas_.size();
        for (size_t k = 0; k < areas_.size(); ++k)
            if (Waste(areas_[k], box) <= 0) {
                joined = k;
                break;
            }
        if (joined == areas_.size()) break;
        box = Union(box, areas_[joined]);
        areas_.erase(areas_.begin() + std::ptrdiff_t(joined));
    }
    // What an area already holds is left out of the box: the rest is up to
    // four bands around it (the corners of a frame of strips, say, would
    // otherwise join the whole frame into one full rectangle).
    for (const SDL_Rect& area : areas_) {
        if (!Meets(area, box)) continue;
        SDL_Rect bands[4];
        const int n = Subtract(box, area, bands);
        for (int i = 0; i < n; ++i) AddArea(bands[i], depth + 1);
        return;
    }
    if (areas_.size() < kMostAreas) {
        areas_.push_back(box);
        return;
    }
    // Too many: the box joins the area it wastes least with.
    size_t best = 0;
    int64_t bestWaste = Waste(areas_[0], box);
    for (size_t k = 1; k < areas_.size(); ++k)
        if (const int64_t w = Waste(areas_[k], box); w < bestWaste) best = k, bestWaste = w;
    box = Union(box, areas_[best]);
    areas_.erase(areas_.begin() + std::ptrdiff_t(best));
    AddArea(box, depth + 1);
}

int DrawList::Subtract(const SDL_Rect& box, const SDL_Rect& cut, SDL_Rect out[4]) {
    SDL_Rect both;
    if (!Intersect(box, cut, both)) {
        out[0] = box;
        return 1;
    }
    const int right = box.x + box.w, bottom = box.y + box.h;
    const SDL_Rect bands[4] = {{box.x, box.y, box.w, both.y - box.y},
                               {box.x, both.y + both.h, box.w, bottom - (both.y + both.h)},
                               {box.x, both.y, both.x - box.x, both.h},
                               {both.x + both.w, both.y, right - (both.x + both.w), both.h}};
    int n = 0;
    for (const SDL_Rect& band : bands)
        if (!Empty(band)) out[n++] = band;
    return n;
}

void DrawList::Draw(SDL_Renderer* renderer, const std::vector<SDL_Rect>& areas) const {
    for (const SDL_Rect& area : areas) Draw(renderer, area);
}

void DrawList::Draw(SDL_Renderer* renderer, const SDL_Rect& area) const {
    if (Empty(area)) return;
    const bool whole =
        area.x <= 0 && area.y <= 0 && area.x + area.w >= width_ && area.y + area.h >= height_;
    // Where the pixels are not written directly, consecutive triangles and
    // (on a graphics device) one-colour fills of one blend mode go to the
    // renderer as one batch: one draw call for a run of the world or of the
    // interface instead of one per command. Opaque ones are drawn without
    // blending, which a software rasteriser behind the device does faster.
    const bool direct = DirectTarget(renderer) != nullptr;
    const bool gpu = !direct && DrawsOnAGpu(renderer);
    batch_.clear();
    SDL_BlendMode batchMode = SDL_BLENDMODE_NONE;
    auto FlushBatch = [&] {
        if (batch_.empty()) return;
        SDL_SetRenderDrawBlendMode(renderer, batchMode);
        SDL_RenderGeometry(renderer, nullptr, batch_.data(), int(batch_.size()), nullptr, 0);
        batch_.clear();
    };
    auto Batch = [&](SDL_BlendMode mode) -> std::vector<SDL_Vertex>& {
        if (mode != batchMode) FlushBatch();
        batchMode = mode;
        return batch_;
    };
    SDL_RenderSetClipRect(renderer, whole ? nullptr : &area);
    // Written directly, the fills are told the clip in force (the one just
    // set, within the target) and SDL's queue is flushed only after SDL drew.
    const SDL_Rect target{0, 0, width_, height_};
    SDL_Rect inForce{0, 0, 0, 0};
    Intersect(area, target, inForce);
    bool queued = true;
    const auto Known = [&]() -> const SDL_Rect* {
        if (queued) SDL_RenderFlush(renderer);
        queued = false;
        return &inForce;
    };
    for (const Command& c : commands_) {
        if (c.kind == Kind::Clip) {
            FlushBatch();
            if (c.noClip) {
                SDL_RenderSetClipRect(renderer, whole ? nullptr : &area);
                Intersect(area, target, inForce);
            } else {
                SDL_Rect both{0, 0, 0, 0};
                if (!Intersect(c.clip, area, both)) both = SDL_Rect{0, 0, 0, 0};
                SDL_RenderSetClipRect(renderer, whole ? &c.clip : &both);
                Intersect(whole ? c.clip : both, target, inForce);
            }
            continue;
        }
        if (!Meets(c.box, area)) continue;
        if (c.kind == Kind::Opaque || c.kind == Kind::Blended) {
            if (!direct) {
                auto& batch =
                    Batch(c.kind == Kind::Blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                if (c.smoothEdges) {
                    SmoothEdgeTriangles(vertices_.data() + c.first, int(c.count), batch);
                } else {
                    batch.insert(batch.end(), vertices_.begin() + c.first,
                                 vertices_.begin() + c.first + c.count);
                }
            } else {
                FillShadedTriangles(renderer, vertices_.data() + c.first, int(c.count), Known());
            }
            continue;
        }
        if (c.kind == Kind::Convex && gpu) {
            // A fan, whose triangles share edges without overlapping.
            const SDL_FPoint* p = points_.data() + c.first;
            auto& fan = Batch(c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            for (uint32_t i = 1; i + 1 < c.count; ++i)
                for (const SDL_FPoint& q : {p[0], p[i], p[i + 1]})
                    fan.push_back(SDL_Vertex{q, c.color, {0.0f, 0.0f}});
            continue;
        }
        if (c.kind == Kind::Faded && gpu) {
            // Slices with smooth edges, as a figure's outline always was.
            core_.clear();
            FadedFanTriangles(points_.data() + c.first, int(c.count), c.color, core_);
            SmoothEdgeTriangles(core_.data(), int(core_.size()), Batch(SDL_BLENDMODE_BLEND));
            continue;
        }
        if (c.kind == Kind::Smooth && gpu) {
            // The shrunk polygon, then its fading band, blended.
            core_.clear();
            band_.clear();
            const SDL_FPoint* p = points_.data() + c.first;
            SmoothConvexTriangles(p, int(c.count), c.holeCount ? p + c.count : nullptr,
                                  int(c.holeCount), c.color, core_, band_);
            Batch(c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND)
                .insert(batch_.end(), core_.begin(), core_.end());
            Batch(SDL_BLENDMODE_BLEND).insert(batch_.end(), band_.begin(), band_.end());
            continue;
        }
        FlushBatch();
        switch (c.kind) {
            case Kind::Clear:
                queued = true;
                SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, 255);
                if (whole) {
                    SDL_RenderClear(renderer);
                } else {
                    // Clearing ignores the clip rectangle; a fill keeps to it.
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(renderer, &area);
                }
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                break;
            case Kind::Convex:
                FillConvexSpans(renderer, points_.data() + c.first, int(c.count), c.color, rows_,
                                direct ? Known() : nullptr);
                break;
            case Kind::Faded:
                FillConvexFaded(renderer, points_.data() + c.first, int(c.count), c.color,
                                direct ? Known() : nullptr);
                break;
            case Kind::Smooth: {
                const SDL_FPoint* p = points_.data() + c.first;
                FillConvexSmooth(renderer, p, int(c.count), c.holeCount ? p + c.count : nullptr,
                                 int(c.holeCount), c.color, rows_);
                break;
            }
            case Kind::Rect:
                if (FillRect(renderer, c.rect, c.color, c.mode)) break;
                queued = true;
                SDL_SetRenderDrawBlendMode(renderer, c.mode);
                SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(renderer, &c.rect);
                break;
            case Kind::Image:
                queued = true;
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                if (c.turned) {
                    SDL_RenderCopyExF(renderer, c.texture, nullptr, &c.rect, c.angle, nullptr,
                                      SDL_FLIP_NONE);
                } else if (!c.pixels || !BlendImage(renderer, c.pixels, c.rect, c.color)) {
                    SDL_RenderCopyF(renderer, c.texture, nullptr, &c.rect);
                }
                break;
            case Kind::Opaque:
            case Kind::Blended:
            case Kind::Clip:
                break;
        }
    }
    FlushBatch();
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace platform::sdl
