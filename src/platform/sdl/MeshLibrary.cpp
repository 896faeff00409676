#include "platform/sdl/MeshLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

namespace platform::sdl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Builds faces with normals that point away from `inside` (or along `facing`).
struct Builder {
    Mesh mesh;
    SurfaceRole role = SurfaceRole::Body;
    bool tessellate = true;
    bool twoSided = false;
    uint8_t layer = 0;

    void Add(int count, const glm::vec3* p, const glm::vec3& outward) {
        MeshFace f;
        f.count = static_cast<uint8_t>(count);
        f.role = role;
        f.tessellate = tessellate && count == 4;
        f.twoSided = twoSided;
        f.layer = layer;
        for (int i = 0; i < count; ++i) f.p[i] = p[i];
        if (count == 3) f.p[3] = p[2];
        glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float len = glm::length(n);
        n = len > 1e-9f ? n / len : outward;
        if (glm::dot(n, outward) < 0.0f) n = -n;
        f.normal = n;
        mesh.faces.push_back(f);
    }
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
        const glm::vec3 p[4] = {a, b, c, d};
        Add(4, p, outward);
    }
    void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
        const glm::vec3 p[3] = {a, b, c};
        Add(3, p, outward);
    }
    // An axis-aligned box between two corners.
    void Box(glm::vec3 lo, glm::vec3 hi) {
        const glm::vec3 c = (lo + hi) * 0.5f;
        auto P = [&](int x, int y, int z) {
            return glm::vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
        };
        auto Out = [&](glm::vec3 faceCentre) { return faceCentre - c; };
        Quad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), Out({c.x, c.y, lo.z}));  // -z
        Quad(P(0, 0, 1), P(0, 1, 1), P(1, 1, 1), P(1, 0, 1), Out({c.x, c.y, hi.z}));  // +z
        Quad(P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1), Out({lo.x, c.y, c.z}));  // -x
        Quad(P(1, 0, 0), P(1, 0, 1), P(1, 1, 1), P(1, 1, 0), Out({hi.x, c.y, c.z}));  // +x
        Quad(P(0, 0, 0), P(0, 0, 1), P(1, 0, 1), P(1, 0, 0), Out({c.x, lo.y, c.z}));  // -y
        Quad(P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1), Out({c.x, hi.y, c.z}));  // +y
    }
    // An upright cylinder's side (and caps) about the y axis.
    void Cylinder(float radius, float y0, float y1, int segments, bool caps) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = glm::two_pi<float>() * float(i) / float(segments);
            const float a1 = glm::two_pi<float>() * float(i + 1) / float(segments);
            const glm::vec3 d0{std::cos(a0), 0.0f, std::sin(a0)};
            const glm::vec3 d1{std::cos(a1), 0.0f, std::sin(a1)};
            const glm::vec3 b0 = d0 * radius + glm::vec3(0, y0, 0);
            const glm::vec3 b1 = d1 * radius + glm::vec3(0, y0, 0);
            const glm::vec3 t0 = d0 * radius + glm::vec3(0, y1, 0);
            const glm::vec3 t1 = d1 * radius + glm::vec3(0, y1, 0);
            Quad(b0, b1, t1, t0, (d0 + d1) * 0.5f);
            if (caps) {
                Tri({0, y1, 0}, t0, t1, {0, 1, 0});
                Tri({0, y0, 0}, b1, b0, {0, -1, 0});
            }
        }
    }
};

Mesh MakeQuad() {
    Builder b;
    b.twoSided = true;
    b.Quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.mesh;
}

Mesh MakePlane() {
    Builder b;
    b.twoSided = true;
    b.Quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return b.mesh;
}

Mesh MakeCube() {
    Builder b;
    b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    return b.mesh;
}

Mesh MakeCylinder() {
    Builder b;
    b.tessellate = false;
    b.Cylinder(0.5f, -1.0f, 1.0f, 14, true);
    return b.mesh;
}

Mesh MakeSphere() {
    Builder b;
    b.tessellate = false;
    const int rings = 8, segments = 14;
    for (int r = 0; r < rings; ++r) {
        const float t0 = glm::pi<float>() * float(r) / rings - glm::half_pi<float>();
        const float t1 = glm::pi<float>() * float(r + 1) / rings - glm::half_pi<float>();
        for (int s = 0; s < segments; ++s) {
            const float a0 = glm::two_pi<float>() * float(s) / segments;
            const float a1 = glm::two_pi<float>() * float(s + 1) / segments;
            auto P = [](float t, float a) {
                return glm::vec3(std::cos(t) * std::cos(a), std::sin(t),
                                 std::cos(t) * std::sin(a)) *
                       0.5f;
            };
            const glm::vec3 mid = P((t0 + t1) * 0.5f, (a0 + a1) * 0.5f);
            if (r == 0) {
                b.Tri(P(t0, a0), P(t1, a1), P(t1, a0), mid);
            } else if (r == rings - 1) {
                b.Tri(P(t0, a0), P(t0, a1), P(t1, a0), mid);
            } else {
                b.Quad(P(t0, a0), P(t0, a1), P(t1, a1), P(t1, a0), mid);
            }
        }
    }
    return b.mesh;
}

// A stone pillar standing on its origin, 3 units tall.
Mesh MakePillar() {
    Builder b;
    b.tessellate = false;
    b.role = SurfaceRole::Accent;
    b.Box({-0.45f, 0.0f, -0.45f}, {0.45f, 0.3f, 0.45f});
    b.Box({-0.45f, 2.7f, -0.45f}, {0.45f, 3.0f, 0.45f});
    b.role = SurfaceRole::Body;
    b.Cylinder(0.32f, 0.3f, 2.7f, 12, false);
    return b.mesh;
}

// A stone arch over the corridor: two posts and a lintel, 3 wide, 3 tall,
// standing on its origin, 0.4 deep.
Mesh MakeArch() {
    Builder b;
    b.role = SurfaceRole::Accent;
    b.Box({-1.5f, 0.0f, -0.2f}, {-1.1f, 3.0f, 0.2f});
    b.Box({1.1f, 0.0f, -0.2f}, {1.5f, 3.0f, 0.2f});
    b.Box({-1.5f, 2.6f, -0.2f}, {1.5f, 3.0f, 0.2f});
    return b.mesh;
}

// A wall torch: an iron bracket at the origin and a wooden shaft leaning out
// along -z, with a flame at about (0, 0.55, -0.12).
Mesh MakeTorch() {
    Builder b;
    b.tessellate = false;
    b.role = SurfaceRole::Dark;
    b.Box({-0.06f, -0.08f, -0.04f}, {0.06f, 0.08f, 0.02f});
    b.role = SurfaceRole::Accent;
    b.Box({-0.035f, 0.0f, -0.12f}, {0.035f, 0.42f, -0.05f});
    b.role = SurfaceRole::Dark;
    b.Box({-0.06f, 0.36f, -0.15f}, {0.06f, 0.44f, -0.02f});
    b.role = SurfaceRole::Flame;
    b.twoSided = true;
    b.layer = 1;
    const glm::vec3 base{0.0f, 0.42f, -0.085f};
    const float w = 0.09f, h = 0.3f;
    // Two crossed diamonds read as a flame from any side.
    b.Quad(base + glm::vec3(0, 0, 0), base + glm::vec3(w, h * 0.35f, 0), base + glm::vec3(0, h, 0),
           base + glm::vec3(-w, h * 0.35f, 0), {0, 0, -1});
    b.Quad(base + glm::vec3(0, 0, 0), base + glm::vec3(0, h * 0.35f, w), base + glm::vec3(0, h, 0),
           base + glm::vec3(0, h * 0.35f, -w), {1, 0, 0});
    b.mesh.grouped = true;
    b.mesh.flameHalo = true;
    return b.mesh;
}

// The exit door: an arched wooden door 2 wide and 3 tall in the x-y plane,
// standing on its origin and facing -z, in a stone frame with iron bands.
Mesh MakeDoor() {
    Builder b;
    b.tessellate = false;
    const glm::vec3 out{0, 0, -1};
    const int arcSegments = 10;
    const float spring = 2.0f, radius = 1.0f;
    // The leaf: a rectangle and a half-disc on top.
    b.Quad({-1, 0, 0}, {1, 0, 0}, {1, spring, 0}, {-1, spring, 0}, out);
    for (int i = 0; i < arcSegments; ++i) {
        const float a0 = glm::pi<float>() * float(i) / arcSegments;
        const float a1 = glm::pi<float>() * float(i + 1) / arcSegments;
        b.Tri({0, spring, 0}, {radius * std::cos(a0), spring + radius * std::sin(a0), 0},
              {radius * std::cos(a1), spring + radius * std::sin(a1), 0}, out);
    }
    // Gaps between planks.
    b.layer = 1;
    b.role = SurfaceRole::Dark;
    for (float x : {-0.5f, 0.0f, 0.5f}) {
        const float top = spring + std::sqrt(std::max(0.0f, radius * radius - x * x)) - 0.02f;
        b.Quad({x - 0.025f, 0.02f, -0.01f}, {x + 0.025f, 0.02f, -0.01f}, {x + 0.025f, top, -0.01f},
               {x - 0.025f, top, -0.01f}, out);
    }
    // Iron bands and the ring handle.
    b.layer = 2;
    for (float y : {0.45f, 1.65f}) {
        b.Quad({-0.98f, y, -0.02f}, {0.98f, y, -0.02f}, {0.98f, y + 0.14f, -0.02f},
               {-0.98f, y + 0.14f, -0.02f}, out);
    }
    b.Quad({0.55f, 1.05f, -0.03f}, {0.7f, 1.05f, -0.03f}, {0.7f, 1.25f, -0.03f},
           {0.55f, 1.25f, -0.03f}, out);
    // The stone frame: posts and an arched ring.
    b.role = SurfaceRole::Accent;
    b.layer = 3;
    b.Quad({-1.3f, 0, -0.03f}, {-1.0f, 0, -0.03f}, {-1.0f, spring, -0.03f}, {-1.3f, spring, -0.03f},
           out);
    b.Quad({1.0f, 0, -0.03f}, {1.3f, 0, -0.03f}, {1.3f, spring, -0.03f}, {1.0f, spring, -0.03f},
           out);
    for (int i = 0; i < arcSegments; ++i) {
        const float a0 = glm::pi<float>() * float(i) / arcSegments;
        const float a1 = glm::pi<float>() * float(i + 1) / arcSegments;
        auto P = [&](float r, float a) {
            return glm::vec3(r * std::cos(a), spring + r * std::sin(a), -0.03f);
        };
        b.Quad(P(radius, a0), P(radius + 0.3f, a0), P(radius + 0.3f, a1), P(radius, a1), out);
    }
    b.mesh.grouped = true;
    return b.mesh;
}

// A flat regular polygon facing -z at `z`, as a fan of triangles.
void Disc(Builder& b, glm::vec2 centre, float rx, float ry, int sides, float z) {
    for (int i = 0; i < sides; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / float(sides);
        const float a1 = glm::two_pi<float>() * float(i + 1) / float(sides);
        b.Tri({centre.x, centre.y, z},
              {centre.x + rx * std::cos(a1), centre.y + ry * std::sin(a1), z},
              {centre.x + rx * std::cos(a0), centre.y + ry * std::sin(a0), z}, {0, 0, -1});
    }
}

// A flat diamond facing -z at `z`: two triangles.
void Diamond(Builder& b, glm::vec2 c, float rx, float ry, float z) {
    b.Quad({c.x, c.y - ry, z}, {c.x + rx, c.y, z}, {c.x, c.y + ry, z}, {c.x - rx, c.y, z},
           {0, 0, -1});
}

// A flat axis-aligned rectangle facing -z at `z`.
void Rect(Builder& b, float x0, float y0, float x1, float y1, float z) {
    b.Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {0, 0, -1});
}

// A painted frieze for a wall, one wall tile long: a band 0.96 wide and 0.56
// tall standing on its origin and facing -z, edged in dark stripes and painted
// with three glyphs (an eye, a looped cross and a row of waves). The band is
// the material's accent colour, the glyphs its body colour.
Mesh MakeGlyphPanel() {
    Builder b;
    b.tessellate = false;
    b.role = SurfaceRole::Accent;
    Rect(b, -0.48f, 0.0f, 0.48f, 0.56f, -0.01f);
    b.layer = 1;
    b.role = SurfaceRole::Dark;
    Rect(b, -0.48f, 0.0f, 0.48f, 0.05f, -0.015f);
    Rect(b, -0.48f, 0.51f, 0.48f, 0.56f, -0.015f);
    b.role = SurfaceRole::Body;
    // The eye: a long diamond with the band showing through as its pupil.
    b.Quad({-0.42f, 0.3f, -0.015f}, {-0.3f, 0.24f, -0.015f}, {-0.18f, 0.3f, -0.015f},
           {-0.3f, 0.36f, -0.015f}, {0, 0, -1});
    // The looped cross: a stem, an arm and a loop over them.
    Rect(b, 0.015f - 0.04f, 0.1f, 0.015f, 0.32f, -0.015f);
    Rect(b, -0.09f, 0.3f, 0.07f, 0.34f, -0.015f);
    b.Quad({-0.005f, 0.34f, -0.015f}, {0.05f, 0.39f, -0.015f}, {-0.005f, 0.46f, -0.015f},
           {-0.06f, 0.39f, -0.015f}, {0, 0, -1});
    // Waves: three teeth in a row.
    for (int i = 0; i < 3; ++i) {
        const float x = 0.2f + 0.08f * float(i);
        b.Tri({x, 0.14f, -0.015f}, {x + 0.08f, 0.14f, -0.015f}, {x + 0.04f, 0.22f, -0.015f},
              {0, 0, -1});
    }
    b.layer = 2;
    b.role = SurfaceRole::Accent;
    Diamond(b, {-0.3f, 0.3f}, 0.03f, 0.03f, -0.02f);
    Diamond(b, {-0.005f, 0.395f}, 0.022f, 0.035f, -0.02f);
    b.mesh.grouped = true;
    return b.mesh;
}

// A niche in a wall holding a skull over two crossed bones: 0.68 wide and
// 0.72 tall, standing on its origin and facing -z. The skull is the material's
// body colour (bone), the bones its accent, the niche and the skull's sockets
// its dark.
Mesh MakeSkullNiche() {
    Builder b;
    b.tessellate = false;
    b.role = SurfaceRole::Dark;
    Rect(b, -0.34f, 0.0f, 0.34f, 0.56f, -0.01f);
    b.Tri({-0.34f, 0.56f, -0.01f}, {0.34f, 0.56f, -0.01f}, {0.0f, 0.72f, -0.01f}, {0, 0, -1});
    b.layer = 1;
    b.role = SurfaceRole::Accent;
    // The crossed bones, behind the jaw.
    b.Quad({-0.27f, 0.05f, -0.015f}, {-0.22f, 0.02f, -0.015f}, {0.27f, 0.17f, -0.015f},
           {0.22f, 0.2f, -0.015f}, {0, 0, -1});
    b.Quad({0.22f, 0.02f, -0.015f}, {0.27f, 0.05f, -0.015f}, {-0.22f, 0.2f, -0.015f},
           {-0.27f, 0.17f, -0.015f}, {0, 0, -1});
    b.layer = 2;
    b.role = SurfaceRole::Body;
    Disc(b, {0.0f, 0.37f}, 0.19f, 0.17f, 6, -0.02f);
    Rect(b, -0.1f, 0.14f, 0.1f, 0.26f, -0.02f);
    b.layer = 3;
    b.role = SurfaceRole::Dark;
    Diamond(b, {-0.075f, 0.36f}, 0.05f, 0.045f, -0.025f);
    Diamond(b, {0.075f, 0.36f}, 0.05f, 0.045f, -0.025f);
    b.Tri({-0.025f, 0.25f, -0.025f}, {0.025f, 0.25f, -0.025f}, {0.0f, 0.3f, -0.025f}, {0, 0, -1});
    b.mesh.grouped = true;
    return b.mesh;
}

// A cluster of three crystal shards standing on its origin, the tallest 1.1
// high: each a four-sided prism under a pointed tip, its facets alternating
// between the material's body and accent colours so that the light seems to
// catch them.
Mesh MakeCrystal() {
    Builder b;
    b.tessellate = false;
    struct Shard {
        glm::vec3 base;
        glm::vec3 lean;  // where the axis points
        float height, radius, turn;
    };
    const Shard shards[] = {
        {{0.0f, 0.0f, 0.0f}, {0.05f, 1.0f, 0.02f}, 1.1f, 0.14f, 0.3f},
        {{-0.2f, 0.0f, -0.08f}, {-0.45f, 1.0f, -0.15f}, 0.7f, 0.1f, 0.9f},
        {{0.18f, 0.0f, -0.1f}, {0.5f, 1.0f, -0.2f}, 0.55f, 0.09f, 0.1f},
    };
    for (const Shard& s : shards) {
        const glm::vec3 axis = glm::normalize(s.lean);
        glm::vec3 side = glm::normalize(glm::cross(axis, glm::vec3(0, 0, 1)));
        glm::vec3 other = glm::cross(axis, side);
        const float c = std::cos(s.turn), sn = std::sin(s.turn);
        const glm::vec3 u = side * c + other * sn, v = other * c - side * sn;
        const glm::vec3 top = s.base + axis * (s.height * 0.7f);
        const glm::vec3 tip = s.base + axis * s.height;
        glm::vec3 ring0[4], ring1[4];
        for (int i = 0; i < 4; ++i) {
            const float a = glm::half_pi<float>() * float(i);
            const glm::vec3 d = u * std::cos(a) + v * std::sin(a);
            ring0[i] = s.base + d * s.radius - glm::vec3(0, 0.05f, 0);
            ring1[i] = top + d * s.radius;
        }
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const glm::vec3 out = (ring1[i] + ring1[j]) * 0.5f - top;
            b.role = i % 2 ? SurfaceRole::Accent : SurfaceRole::Body;
            b.Quad(ring0[i], ring0[j], ring1[j], ring1[i], out);
            b.role = i % 2 ? SurfaceRole::Body : SurfaceRole::Accent;
            b.Tri(ring1[i], ring1[j], tip, out + axis * 0.3f);
        }
    }
    b.mesh.grouped = true;
    return b.mesh;
}

// A brazier standing on its origin: a stone pedestal 0.7 tall, an iron bowl
// on it, glowing coals and flames that flicker like a torch's, 1.3 high at
// their tips.
Mesh MakeBrazier() {
    Builder b;
    b.tessellate = false;
    b.role = SurfaceRole::Accent;
    b.Box({-0.13f, 0.0f, -0.13f}, {0.13f, 0.62f, 0.13f});
    b.role = SurfaceRole::Dark;
    constexpr int kSides = 8;
    const float r0 = 0.16f, r1 = 0.34f, y0 = 0.6f, y1 = 0.82f;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / kSides;
        const float a1 = glm::two_pi<float>() * float(i + 1) / kSides;
        const glm::vec3 d0{std::cos(a0), 0.0f, std::sin(a0)}, d1{std::cos(a1), 0.0f, std::sin(a1)};
        b.Quad(d0 * r0 + glm::vec3(0, y0, 0), d1 * r0 + glm::vec3(0, y0, 0),
               d1 * r1 + glm::vec3(0, y1, 0), d0 * r1 + glm::vec3(0, y1, 0), (d0 + d1) * 0.5f);
    }
    b.role = SurfaceRole::Flame;
    b.layer = 1;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / kSides;
        const float a1 = glm::two_pi<float>() * float(i + 1) / kSides;
        b.Tri({0, y1 - 0.02f, 0},
              {std::cos(a1) * r1 * 0.92f, y1 - 0.02f, std::sin(a1) * r1 * 0.92f},
              {std::cos(a0) * r1 * 0.92f, y1 - 0.02f, std::sin(a0) * r1 * 0.92f}, {0, 1, 0});
    }
    b.twoSided = true;
    b.layer = 2;
    // Three tongues of flame, each two crossed diamonds.
    const glm::vec3 tongues[] = {{0.0f, 0.0f, 0.0f}, {-0.14f, 0.0f, 0.05f}, {0.13f, 0.0f, -0.04f}};
    const float heights[] = {0.5f, 0.32f, 0.36f};
    for (int k = 0; k < 3; ++k) {
        const glm::vec3 base = tongues[k] + glm::vec3(0, y1 - 0.03f, 0);
        const float w = 0.11f, h = heights[k];
        b.Quad(base, base + glm::vec3(w, h * 0.35f, 0), base + glm::vec3(0, h, 0),
               base + glm::vec3(-w, h * 0.35f, 0), {0, 0, -1});
        b.Quad(base, base + glm::vec3(0, h * 0.35f, w), base + glm::vec3(0, h, 0),
               base + glm::vec3(0, h * 0.35f, -w), {1, 0, 0});
    }
    b.mesh.grouped = true;
    b.mesh.flameHalo = true;
    b.mesh.haloAt = {0.0f, y1 + 0.18f, 0.0f};
    b.mesh.haloSize = 1.15f;
    return b.mesh;
}

// Light glinting on still water: three long thin diamonds lying flat on the
// floor (y = 0), 1.6 long along z, their colour the material's flame colour
// (translucent) so that it can shimmer.
Mesh MakeSheen() {
    Builder b;
    b.tessellate = false;
    b.twoSided = true;
    b.role = SurfaceRole::Flame;
    const glm::vec3 up{0, 1, 0};
    const float streaks[][3] = {{0.0f, 0.0f, 0.8f}, {-0.22f, 0.35f, 0.5f}, {0.2f, -0.4f, 0.45f}};
    for (const auto& [x, z, half] : streaks) {
        const float w = 0.08f + half * 0.1f;
        b.Quad({x, 0.01f, z - half}, {x + w, 0.01f, z}, {x, 0.01f, z + half}, {x - w, 0.01f, z},
               up);
    }
    b.mesh.grouped = true;
    return b.mesh;
}

}  // namespace

namespace {

const std::map<std::string, Mesh>& Meshes() {
    static const std::map<std::string, Mesh> meshes = [] {
        std::map<std::string, Mesh> m;
        m["quad"] = MakeQuad();
        m["plane"] = MakePlane();
        m["cube"] = MakeCube();
        m["cylinder"] = MakeCylinder();
        m["sphere"] = MakeSphere();
        m["pillar"] = MakePillar();
        m["arch"] = MakeArch();
        m["torch"] = MakeTorch();
        m["door"] = MakeDoor();
        m["glyphpanel"] = MakeGlyphPanel();
        m["skullniche"] = MakeSkullNiche();
        m["crystal"] = MakeCrystal();
        m["brazier"] = MakeBrazier();
        m["sheen"] = MakeSheen();
        // The door fitted into a unit box (a door placed as a scaled cube):
        // 1 wide, 1 tall, centred, its face on the box's front (-z) side.
        Mesh box = MakeDoor();
        for (MeshFace& f : box.faces)
            for (auto& p : f.p) p = {p.x / 2.6f, (p.y - 1.5f) / 3.3f - 0.05f, p.z - 0.5f};
        m["doorbox"] = box;
        return m;
    }();
    return meshes;
}

std::string Key(std::string_view name) {
    static const std::map<std::string, std::string> aliases = {
        {"floor", "cube"},   {"wall", "cube"},     {"roof", "cube"},
        {"ceiling", "cube"}, {"column", "pillar"}, {"exitdoor", "door"},
    };
    std::string key = Lower(name);
    if (auto a = aliases.find(key); a != aliases.end()) key = a->second;
    return key;
}

}  // namespace

const Mesh& MeshLibrary::Get(std::string_view name) {
    const auto& meshes = Meshes();
    auto it = meshes.find(Key(name));
    return it != meshes.end() ? it->second : meshes.at("cube");
}

bool MeshLibrary::Has(std::string_view name) {
    return Meshes().count(Key(name)) > 0;
}

bool MeshLibrary::IsBox(std::string_view name) {
    return &Get(name) == &Meshes().at("cube");
}

}  // namespace platform::sdl
