#include "platform/sdl/MonsterFigure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/sdl/FigureEdges.h"
#include "platform/sdl/Hash.h"

namespace platform::sdl {

namespace {

using glm::vec2;
using glm::vec4;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

vec2 Mix(vec2 a, vec2 b, float t) {
    return a + (b - a) * t;
}

float Hash(uint32_t a, uint32_t b) {
    return Hash01(a, b, kFigureSalt);
}

// The figure's joints for one frame.
struct Skeleton {
    vec2 hip[2], foot[2];
    vec2 pelvis, chest;
    float pelvisRadius = 0.27f, chestRadius = 0.33f;
    vec2 head;
    float headTilt = 0.0f;
    vec2 shoulder[2], hand[2];
    float handScale[2] = {1.0f, 1.0f};
};

// Walking toward the player, bobbing and swaying with the walk cycle.
Skeleton WalkPose(const MonsterLook& look) {
    Skeleton s;
    const float sn = std::sin(look.walkPhase);
    const float bob = std::abs(sn) * 0.05f, sway = sn * 0.03f;
    s.foot[0] = {-0.2f, 0.08f + std::max(0.0f, sn) * 0.15f};
    s.foot[1] = {0.2f, 0.08f + std::max(0.0f, -sn) * 0.15f};
    s.hip[0] = {-0.15f, 0.9f + bob};
    s.hip[1] = {0.15f, 0.9f + bob};
    s.pelvis = {sway, 0.98f + bob};
    s.chest = {sway * 1.5f, 1.42f + bob};
    s.head = {sway * 2.0f, 1.8f + bob};
    s.headTilt = sn * 0.06f;
    s.shoulder[0] = {-0.3f + sway, 1.52f + bob};
    s.shoulder[1] = {0.3f + sway, 1.52f + bob};
    // Arms reach out toward the player, bobbing out of step.
    s.hand[0] = {-0.47f + sway, 1.36f + bob + sn * 0.05f};
    s.hand[1] = {0.47f + sway, 1.36f + bob - sn * 0.05f};
    s.handScale[0] = s.handScale[1] = 1.35f;
    return s;
}

// Thrown back by a hit: up and arms flung high, then down again.
Skeleton KnockbackPose(const MonsterLook& look) {
    Skeleton s;
    const float t = look.poseTime;
    const float k = std::sin(glm::pi<float>() * Clamp01(t / 0.45f));
    s.foot[0] = {-0.22f, 0.08f + k * 0.12f};
    s.foot[1] = {0.22f, 0.08f + k * 0.18f};
    s.hip[0] = {-0.15f, 0.9f + k * 0.15f};
    s.hip[1] = {0.15f, 0.9f + k * 0.15f};
    s.pelvis = {0.0f, 0.98f + k * 0.15f};
    s.chest = {0.0f, 1.42f + k * 0.12f};
    s.head = {0.0f, 1.8f + k * 0.16f};
    s.headTilt = -k * 0.25f;
    s.shoulder[0] = {-0.3f, 1.52f + k * 0.12f};
    s.shoulder[1] = {0.3f, 1.52f + k * 0.12f};
    s.hand[0] = Mix({-0.47f, 1.36f}, {-0.72f, 1.95f}, k);
    s.hand[1] = Mix({0.47f, 1.36f}, {0.72f, 1.95f}, k);
    return s;
}

// Arms raised high, then clawing down at the player.
Skeleton AttackPose(const MonsterLook& look) {
    Skeleton s;
    const float t = look.poseTime;
    const float a = 0.5f - 0.5f * std::cos(glm::two_pi<float>() * t / 0.8f);
    s.foot[0] = {-0.24f, 0.08f};
    s.foot[1] = {0.24f, 0.08f};
    s.hip[0] = {-0.15f, 0.88f};
    s.hip[1] = {0.15f, 0.88f};
    s.pelvis = {0.0f, 0.96f};
    s.chest = {0.0f, 1.4f};
    s.head = {0.0f, 1.78f - a * 0.05f};
    s.shoulder[0] = {-0.31f, 1.52f};
    s.shoulder[1] = {0.31f, 1.52f};
    // Arms high, then clawing down at the player.
    s.hand[0] = {-0.38f + a * 0.12f, 2.1f - a * 0.8f};
    s.hand[1] = {0.38f - a * 0.12f, 2.1f - a * 0.8f};
    s.handScale[0] = s.handScale[1] = 1.2f + a * 0.7f;
    return s;
}

// Jumping and waving over a won battle.
Skeleton VictoryPose(const MonsterLook& look) {
    Skeleton s;
    const float t = look.poseTime;
    const float jump = std::abs(std::sin(glm::two_pi<float>() * t / 0.7f)) * 0.18f;
    const float wave = std::sin(glm::two_pi<float>() * t / 0.35f) * 0.06f;
    s.foot[0] = {-0.2f, 0.08f + jump};
    s.foot[1] = {0.2f, 0.08f + jump};
    s.hip[0] = {-0.15f, 0.9f + jump};
    s.hip[1] = {0.15f, 0.9f + jump};
    s.pelvis = {0.0f, 0.98f + jump};
    s.chest = {0.0f, 1.42f + jump};
    s.head = {wave * 0.5f, 1.8f + jump};
    s.headTilt = wave;
    s.shoulder[0] = {-0.3f, 1.52f + jump};
    s.shoulder[1] = {0.3f, 1.52f + jump};
    s.hand[0] = {-0.62f, 2.15f + jump + wave};
    s.hand[1] = {0.62f, 2.15f + jump - wave};
    return s;
}

// Collapsing onto its knees.
Skeleton DefeatedPose(const MonsterLook& look) {
    Skeleton s;
    const float t = look.poseTime;
    const float d = Smooth(t / 0.6f);
    s.foot[0] = {-0.2f - d * 0.14f, 0.08f};
    s.foot[1] = {0.2f + d * 0.14f, 0.08f};
    s.hip[0] = {-0.15f, 0.9f - d * 0.35f};
    s.hip[1] = {0.15f, 0.9f - d * 0.35f};
    s.pelvis = {0.0f, 0.98f - d * 0.38f};
    s.chest = {d * 0.04f, 1.42f - d * 0.45f};
    s.head = {d * 0.12f, 1.8f - d * 0.55f};
    s.headTilt = d * 0.45f;
    s.shoulder[0] = {-0.3f + d * 0.03f, 1.52f - d * 0.46f};
    s.shoulder[1] = {0.3f + d * 0.03f, 1.52f - d * 0.46f};
    s.hand[0] = Mix({-0.47f, 1.36f}, {-0.42f, 0.55f}, d);
    s.hand[1] = Mix({0.47f, 1.36f}, {0.46f, 0.5f}, d);
    s.handScale[0] = s.handScale[1] = 1.35f - d * 0.35f;
    return s;
}

Skeleton Pose(const MonsterLook& look) {
    switch (look.pose) {
        case engine::FigurePose::Knockback:
            return KnockbackPose(look);
        case engine::FigurePose::Attack:
            return AttackPose(look);
        case engine::FigurePose::Victory:
            return VictoryPose(look);
        case engine::FigurePose::Defeated:
            return DefeatedPose(look);
        case engine::FigurePose::Walk:
        default:
            return WalkPose(look);
    }
}

constexpr int kMaxPoints = 40;
using Polygon = std::array<vec2, kMaxPoints>;

// How many straight pieces a turn of `turn` radians round a circle of radius
// `r` (figure units) is drawn with, at most `most`: as few as keep each piece
// within kChordSag pixels of the circle at `pixels` pixels a figure unit (0:
// always `most`). A figure far down the corridor is a few pixels wide, where
// the full count only adds triangles to project and draw.
constexpr float kChordSag = 0.2f;
int PiecesFor(float turn, float r, float pixels, int most, int fewest) {
    const float rp = r * pixels;
    if (!(rp > kChordSag)) return pixels > 0.0f ? fewest : most;
    // A chord spanning 2a radians strays r (1 - cos a) from its arc.
    const float a = std::acos(1.0f - kChordSag / rp);
    const float pieces = std::ceil(turn / (2.0f * a));
    return pieces >= float(most) ? most : std::max(fewest, int(pieces));
}

// The figure's size on screen for PiecesFor; a dissolving figure keeps every
// piece, so that its pattern of burnt-away triangles holds still.
float PixelsOf(const MonsterLook& look) {
    return look.dissolve > 0.0f ? 0.0f : look.pixelsPerUnit;
}

// A limb or trunk: two circles joined by their tangents.
int Capsule(vec2 a, vec2 b, float ra, float rb, Polygon& out, float pixels) {
    vec2 axis = b - a;
    const float len = glm::length(axis);
    axis = len > 1e-5f ? axis / len : vec2(0.0f, 1.0f);
    const float base = std::atan2(axis.y, axis.x);
    const int half = PiecesFor(glm::pi<float>(), std::max(ra, rb), pixels, 8, 3);
    int n = 0;
    for (int i = 0; i <= half; ++i) {
        const float ang = base + glm::half_pi<float>() + glm::pi<float>() * float(i) / half;
        out[n++] = a + vec2(std::cos(ang), std::sin(ang)) * ra;
    }
    for (int i = 0; i <= half; ++i) {
        const float ang = base - glm::half_pi<float>() + glm::pi<float>() * float(i) / half;
        out[n++] = b + vec2(std::cos(ang), std::sin(ang)) * rb;
    }
    return n;
}

int Ellipse(vec2 c, float rx, float ry, float tilt, Polygon& out, float pixels, int most = 18) {
    const int segments = PiecesFor(glm::two_pi<float>(), std::max(rx, ry), pixels, most, 6);
    const float cs = std::cos(tilt), sn = std::sin(tilt);
    for (int i = 0; i < segments; ++i) {
        const float ang = glm::two_pi<float>() * float(i) / float(segments);
        const vec2 p{std::cos(ang) * rx, std::sin(ang) * ry};
        out[i] = c + vec2(p.x * cs - p.y * sn, p.x * sn + p.y * cs);
    }
    return segments;
}

class Painter {
  public:
    // With `piecesOnly`, only the pieces are recorded (a whole figure's).
    Painter(const MonsterLook& look, std::vector<FigureTriangle>& out, FigurePieces* pieces,
            bool piecesOnly = false)
        : look_(look), out_(out), pieces_(pieces), piecesOnly_(piecesOnly && pieces) {}

    void Fan(const Polygon& poly, int n, vec4 color, bool emissive, bool dissolves = true) {
        const size_t from = Begin(poly.data(), n, color, emissive);
        if (piecesOnly_) return;
        vec2 centre{0.0f};
        for (int i = 0; i < n; ++i) centre += poly[i];
        centre /= float(n);
        for (int i = 0; i < n; ++i)
            Emit(centre, poly[i], poly[(i + 1) % n], color, emissive, dissolves);
        End(from);
    }
    void QuadShape(vec2 a, vec2 b, vec2 c, vec2 d, vec4 color, bool emissive = false) {
        const vec2 corners[4] = {a, b, c, d};
        const size_t from = Begin(corners, 4, color, emissive);
        if (piecesOnly_) return;
        Emit(a, b, c, color, emissive, true);
        Emit(a, c, d, color, emissive, true);
        End(from);
    }
    void Tri(vec2 a, vec2 b, vec2 c, vec4 color, bool emissive, bool dissolves) {
        const vec2 corners[3] = {a, b, c};
        const size_t from = Begin(corners, 3, color, emissive);
        if (piecesOnly_) return;
        Emit(a, b, c, color, emissive, dissolves);
        End(from);
    }

  private:
    // A piece's corners, before its triangles.
    size_t Begin(const vec2* corners, int n, vec4 color, bool emissive) {
        const size_t from = out_.size();
        if (!pieces_) return from;
        FigurePieces::Piece piece;
        piece.first = uint32_t(pieces_->points.size());
        piece.count = uint32_t(n);
        piece.triangle = uint32_t(from);
        piece.color = color;
        piece.emissive = emissive;
        pieces_->points.insert(pieces_->points.end(), corners, corners + n);
        pieces_->pieces.push_back(piece);
        return from;
    }
    void End(size_t from) {
        if (pieces_) pieces_->pieces.back().triangles = uint32_t(out_.size() - from);
    }
    void Emit(vec2 a, vec2 b, vec2 c, vec4 color, bool emissive, bool dissolves) {
        const uint32_t index = counter_++;
        if (dissolves && look_.dissolve > 0.0f) {
            const float h = Hash(look_.seed, index);
            const float threshold = look_.dissolve * 1.25f - 0.12f;
            if (h < threshold) return;
            if (h < threshold + 0.12f) {
                color = look_.dissolveEdge;
                emissive = true;
            }
            color.a *= 1.0f - look_.dissolve * 0.4f;
        }
        out_.push_back(FigureTriangle{{a, b, c}, color, emissive});
    }

    const MonsterLook& look_;
    std::vector<FigureTriangle>& out_;
    FigurePieces* pieces_;
    bool piecesOnly_;
    uint32_t counter_ = 0;
};

// A bandage wrap across a limb: a thin slanted band between the capsule's sides.
void Wrap(Painter& painter, vec2 a, vec2 b, float ra, float rb, float t, float slant, vec4 color,
          float w = 0.028f) {
    vec2 axis = b - a;
    const float len = glm::length(axis);
    axis = len > 1e-5f ? axis / len : vec2(0.0f, 1.0f);
    const vec2 side{-axis.y, axis.x};
    const vec2 c = a + (b - a) * t;
    const float r = (ra + (rb - ra) * t) * 0.95f;
    const vec2 p0 = c - side * r - axis * slant, p1 = c + side * r + axis * slant;
    painter.QuadShape(p0 - axis * w, p1 - axis * w, p1 + axis * w, p0 + axis * w, color);
}

}  // namespace

namespace {

constexpr float kLeg = 0.12f, kFoot = 0.11f, kArm = 0.085f, kHand = 0.075f;
constexpr float kHeadX = 0.21f, kHeadY = 0.25f;

// The figure's colours for one frame: the bandages (with any hit glow), their
// wraps, shade, core light and the dark slit of the eyes.
struct FigureColours {
    vec4 body, wrap, shadow, gap, light;
    bool bodyEmissive = false;
};

// Each bandage pattern's shade of the body colour and its wraps: plain linen,
// grey, old brown, pale, and dark with gilded wraps.
struct WrapStyle {
    vec4 tint;
    int bands;    // wraps round the trunk
    float width;  // their width
    float slant;  // how they lean (alternating when crossed)
    bool crossed;
    bool gilded;
};

const WrapStyle& StyleOf(int wraps) {
    static const WrapStyle styles[kWrapStyles] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, 5, 0.028f, 0.07f, false, false},
        {{0.86f, 0.9f, 0.96f, 1.0f}, 6, 0.026f, 0.1f, true, false},
        {{0.94f, 0.82f, 0.66f, 1.0f}, 3, 0.05f, 0.05f, false, false},
        {{1.06f, 1.06f, 1.02f, 1.0f}, 8, 0.018f, 0.04f, false, false},
        {{0.74f, 0.68f, 0.62f, 1.0f}, 4, 0.034f, 0.06f, true, true},
    };
    const int i = ((wraps % kWrapStyles) + kWrapStyles) % kWrapStyles;
    return styles[i];
}

FigureColours ColoursOf(const MonsterLook& look) {
    FigureColours c;
    const WrapStyle& style = StyleOf(look.wraps);
    c.body = glm::min(look.body * style.tint, vec4(1.0f));
    if (look.glow > 0.0f) {
        c.body = glm::mix(c.body, look.glowColor, Clamp01(look.glow) * 0.8f);
        c.bodyEmissive = look.glow > 0.5f;
    }
    const vec4& body = c.body;
    c.body.a = look.body.a;
    c.wrap = style.gilded ? vec4(0.86f, 0.66f, 0.22f, body.a)
                          : vec4(body.r * 0.66f, body.g * 0.62f, body.b * 0.55f, body.a);
    c.shadow = {body.r * 0.82f, body.g * 0.78f, body.b * 0.72f, body.a};
    c.gap = {0.10f, 0.08f, 0.07f, body.a};
    c.light = {std::min(1.0f, body.r * 1.06f), std::min(1.0f, body.g * 1.06f),
               std::min(1.0f, body.b * 1.06f), body.a};
    return c;
}

// The crown of a strong monster's head, in head space (x right, y up from the
// head's centre, before its tilt): a band on the brow and five points, kept
// inside the outline the pick silhouette allows above the head.
constexpr float kCrownBase = 0.13f, kCrownTop = 0.21f, kCrownHalf = 0.19f;
constexpr vec2 kCrownPoints[5][3] = {
    {{-0.19f, 0.2f}, {-0.11f, 0.2f}, {-0.17f, 0.27f}},
    {{-0.13f, 0.2f}, {-0.04f, 0.2f}, {-0.085f, 0.3f}},
    {{-0.05f, 0.2f}, {0.05f, 0.2f}, {0.0f, 0.33f}},
    {{0.04f, 0.2f}, {0.13f, 0.2f}, {0.085f, 0.3f}},
    {{0.11f, 0.2f}, {0.19f, 0.2f}, {0.17f, 0.27f}},
};

void PaintCrown(Painter& painter, const Skeleton& s, float grow, vec4 colour, bool emissive) {
    const float cs = std::cos(s.headTilt), sn = std::sin(s.headTilt);
    auto H = [&](vec2 p) { return s.head + vec2(p.x * cs - p.y * sn, p.x * sn + p.y * cs); };
    const float g = grow;
    painter.QuadShape(H({-kCrownHalf - g, kCrownBase - g}), H({kCrownHalf + g, kCrownBase - g}),
                      H({kCrownHalf + g, kCrownTop + g * 0.5f}),
                      H({-kCrownHalf - g, kCrownTop + g * 0.5f}), colour, emissive);
    for (const auto& point : kCrownPoints) {
        const vec2 centre = (point[0] + point[1] + point[2]) / 3.0f;
        vec2 p[3];
        for (int i = 0; i < 3; ++i) {
            const vec2 d = point[i] - centre;
            const float len = glm::length(d);
            p[i] = point[i] + (len > 1e-5f ? d / len * g * 1.4f : vec2(0.0f));
        }
        painter.Tri(H(p[0]), H(p[1]), H(p[2]), colour, emissive, true);
    }
    if (grow > 0.0f) return;
    // A red stone in the middle of the band.
    const vec2 gem{0.0f, (kCrownBase + kCrownTop) * 0.5f};
    painter.QuadShape(H(gem + vec2(0.0f, -0.035f)), H(gem + vec2(0.03f, 0.0f)),
                      H(gem + vec2(0.0f, 0.035f)), H(gem + vec2(-0.03f, 0.0f)),
                      vec4(0.85f, 0.12f, 0.1f, colour.a), emissive);
}

// Every part grown by the outline width, drawn behind the body.
void PaintOutline(Painter& painter, const MonsterLook& look, const Skeleton& s, Polygon& poly) {
    const float px = PixelsOf(look);
    if (!look.outlineVisible || look.outlineWidth <= 0.0f || look.dissolve >= 0.6f) return;
    const float o = look.outlineWidth;
    vec4 oc = look.outline;
    oc.a *= 1.0f - Clamp01(look.dissolve / 0.6f);
    for (int i = 0; i < 2; ++i) {
        painter.Fan(poly, Capsule(s.hip[i], s.foot[i], kLeg + o, kFoot + o, poly, px), oc, true);
        painter.Fan(
            poly, Capsule(s.shoulder[i], s.hand[i], kArm + o, kHand * s.handScale[i] + o, poly, px),
            oc, true);
    }
    painter.Fan(poly, Capsule(s.pelvis, s.chest, s.pelvisRadius + o, s.chestRadius + o, poly, px),
                oc, true);
    painter.Fan(poly, Ellipse(s.head, kHeadX + o, kHeadY + o, s.headTilt, poly, px), oc, true);
    if (look.crown) PaintCrown(painter, s, o * 0.6f, oc, true);
}

// Legs, then the trunk with its wraps.
void PaintLegsAndTrunk(Painter& painter, const MonsterLook& look, const FigureColours& c,
                       const Skeleton& s, Polygon& poly) {
    const float px = PixelsOf(look);
    for (int i = 0; i < 2; ++i) {
        painter.Fan(poly, Capsule(s.hip[i], s.foot[i], kLeg, kFoot, poly, px), c.shadow,
                    c.bodyEmissive);
        for (float t : {0.2f, 0.5f, 0.8f})
            Wrap(painter, s.hip[i], s.foot[i], kLeg, kFoot, t, i ? 0.03f : -0.03f, c.wrap);
    }
    painter.Fan(poly, Capsule(s.pelvis, s.chest, s.pelvisRadius, s.chestRadius, poly, px), c.body,
                c.bodyEmissive);
    // A lighter core gives the trunk some roundness; the wraps are wound
    // round it, all leaning the same way.
    painter.Fan(poly,
                Capsule(s.pelvis + vec2(-0.05f, 0.03f), s.chest + vec2(-0.06f, -0.02f),
                        s.pelvisRadius * 0.55f, s.chestRadius * 0.55f, poly, px),
                c.light, c.bodyEmissive);
    const WrapStyle& style = StyleOf(look.wraps);
    for (int k = 0; k < style.bands; ++k) {
        const float t = 0.06f + 0.88f * float(k) / float(std::max(1, style.bands - 1));
        const float lean = style.crossed ? (k % 2 ? -style.slant : style.slant)
                                         : (k % 2 ? style.slant * 0.6f : style.slant);
        Wrap(painter, s.pelvis, s.chest, s.pelvisRadius, s.chestRadius, t, lean, c.wrap,
             style.width);
    }
}

// Arms and hands, and a loose bandage end trailing from the left hand.
void PaintArms(Painter& painter, const MonsterLook& look, const FigureColours& c, const Skeleton& s,
               Polygon& poly) {
    const float px = PixelsOf(look);
    for (int i = 0; i < 2; ++i) {
        const float rh = kHand * s.handScale[i];
        painter.Fan(poly, Capsule(s.shoulder[i], s.hand[i], kArm, rh, poly, px), c.body,
                    c.bodyEmissive);
        Wrap(painter, s.shoulder[i], s.hand[i], kArm, rh, 0.3f, 0.02f, c.wrap);
        Wrap(painter, s.shoulder[i], s.hand[i], kArm, rh, 0.65f, -0.02f, c.wrap);
        painter.Fan(poly, Ellipse(s.hand[i], rh * 1.05f, rh * 0.95f, 0.0f, poly, px, 12), c.shadow,
                    c.bodyEmissive);
    }
    // A loose bandage end trailing from the left hand; from both, and longer,
    // on a monster with loose ends.
    const vec2 across{0.022f, 0.0f};
    for (int i = 0; i < (look.looseEnds ? 2 : 1); ++i) {
        const float side = i ? 1.0f : -1.0f;
        const float length = look.looseEnds ? 0.5f : 0.34f;
        const vec2 from = s.hand[i] + vec2(0.0f, -0.03f);
        const vec2 to =
            from + vec2(side * 0.06f + std::sin(look.walkPhase * 0.5f + float(i)) * 0.05f, -length);
        painter.QuadShape(from - across, from + across, to + across * 0.7f, to - across * 0.7f,
                          c.shadow, c.bodyEmissive);
    }
}

// The head, its wraps and the dark slit the eyes glow out of, turned with
// the head.
void PaintHead(Painter& painter, const MonsterLook& look, const FigureColours& c, const Skeleton& s,
               Polygon& poly) {
    const float px = PixelsOf(look);
    painter.Fan(poly, Ellipse(s.head, kHeadX, kHeadY, s.headTilt, poly, px), c.body,
                c.bodyEmissive);
    const float cs = std::cos(s.headTilt), sn = std::sin(s.headTilt);
    auto H = [&](float x, float y) { return s.head + vec2(x * cs - y * sn, x * sn + y * cs); };
    auto Chord = [&](float y) {
        return kHeadX * std::sqrt(std::max(0.0f, 1.0f - (y * y) / (kHeadY * kHeadY))) * 0.96f;
    };
    for (float y : {0.14f, -0.09f, -0.17f}) {
        const float w = Chord(y), slant = y > 0 ? 0.02f : -0.015f;
        painter.QuadShape(H(-w, y - 0.022f - slant), H(w, y - 0.022f + slant),
                          H(w, y + 0.022f + slant), H(-w, y + 0.022f - slant), c.wrap);
    }
    if (look.crown) {
        vec4 gold{0.95f, 0.76f, 0.24f, c.body.a};
        if (look.glow > 0.0f) gold = glm::mix(gold, look.glowColor, Clamp01(look.glow) * 0.8f);
        PaintCrown(painter, s, 0.0f, gold, c.bodyEmissive);
    }
    const float eyeY = 0.03f, slitW = Chord(eyeY) * 0.92f;
    painter.QuadShape(H(-slitW, eyeY - 0.045f), H(slitW, eyeY - 0.045f), H(slitW, eyeY + 0.045f),
                      H(-slitW, eyeY + 0.045f), c.gap);
    if (!look.eyesVisible) return;
    for (float x : {-0.08f, 0.08f}) {
        vec4 halo = look.eyes;
        halo.a *= 0.35f * (1.0f - look.dissolve);
        painter.Fan(poly, Ellipse(H(x, eyeY), 0.085f, 0.06f, s.headTilt, poly, px, 12), halo, true,
                    false);
        vec4 core = glm::mix(look.eyes, vec4(1.0f), 0.35f);
        core.a = look.eyes.a * (1.0f - look.dissolve);
        painter.Fan(poly, Ellipse(H(x, eyeY), 0.045f, 0.028f, s.headTilt, poly, px, 10), core, true,
                    false);
    }
}

// Embers rising off a dissolving body.
void PaintEmbers(Painter& painter, const MonsterLook& look) {
    if (look.dissolve <= 0.0f) return;
    vec4 ember = look.dissolveEdge;
    ember.a *= 1.0f - look.dissolve;
    for (uint32_t i = 0; i < 26; ++i) {
        const float x = (Hash(look.seed + 7u, i) - 0.5f) * 0.9f;
        const float y = Hash(look.seed + 13u, i) * 1.9f + look.dissolve * (0.6f + Hash(i, 3u));
        const float r = 0.025f + Hash(i, look.seed) * 0.03f;
        const vec2 c{x + std::sin(look.dissolve * 6.0f + float(i)) * 0.05f, y};
        painter.Tri(c + vec2(0, r), c + vec2(r, 0), c + vec2(0, -r), ember, true, false);
        painter.Tri(c + vec2(0, r), c + vec2(0, -r), c + vec2(-r, 0), ember, true, false);
    }
}

}  // namespace

namespace {

void Build(const MonsterLook& look, std::vector<FigureTriangle>& out, FigurePieces* pieces,
           bool piecesOnly) {
    out.clear();
    if (pieces) {
        pieces->points.clear();
        pieces->pieces.clear();
    }
    if (look.dissolve >= 1.0f) return;
    const Skeleton s = Pose(look);
    const FigureColours colours = ColoursOf(look);
    Painter painter(look, out, pieces, piecesOnly);
    Polygon poly;
    PaintOutline(painter, look, s, poly);
    SmoothFanEdges(out, 0);
    // The outline's opaque pieces fade out at their edges (as its marked
    // triangles do).
    if (pieces)
        for (FigurePieces::Piece& piece : pieces->pieces) piece.smooth = piece.color.a >= 1.0f;
    PaintLegsAndTrunk(painter, look, colours, s, poly);
    PaintArms(painter, look, colours, s, poly);
    PaintHead(painter, look, colours, s, poly);
    PaintEmbers(painter, look);
}

}  // namespace

void BuildMonsterFigure(const MonsterLook& look, std::vector<FigureTriangle>& out,
                        FigurePieces* pieces) {
    Build(look, out, pieces, false);
}

void BuildMonsterPieces(const MonsterLook& look, FigurePieces& pieces) {
    thread_local std::vector<FigureTriangle> none;
    MonsterLook whole = look;
    whole.dissolve = 0.0f;
    Build(whole, none, &pieces, true);
}

}  // namespace platform::sdl
