#include "battle/MonsterSilhouette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace MonsterSilhouette {

namespace {

// A tapered capsule: the segment a-b swept by a radius going from ra to rb.
struct Part {
    glm::vec2 a, b;
    float ra, rb;
};

// The outline around every part, and the slack for the walk's bob and sway.
constexpr float kOutline = 0.06f;
constexpr float kSlack = 0.03f;
constexpr float kBob = 0.025f;  // the parts ride this much above their rest height

constexpr float R(float r) {
    return r + kOutline + kSlack;
}

// Legs, trunk, arms (hands scaled up as they reach out) and the head's ellipse
// (kept apart below), as the walking figure draws them.
constexpr std::array<Part, 5> kParts{{
    {{-0.15f, 0.9f}, {-0.2f, 0.08f}, R(0.12f), R(0.11f)},
    {{0.15f, 0.9f}, {0.2f, 0.08f}, R(0.12f), R(0.11f)},
    {{0.0f, 0.98f}, {0.0f, 1.42f}, R(0.27f), R(0.33f)},
    {{-0.3f, 1.52f}, {-0.47f, 1.36f}, R(0.085f), R(0.075f * 1.35f)},
    {{0.3f, 1.52f}, {0.47f, 1.36f}, R(0.085f), R(0.075f * 1.35f)},
}};
constexpr size_t kArmsFrom = 3;  // the parts from here on are the arms
constexpr glm::vec2 kHead{0.0f, 1.8f};
constexpr float kHeadX = R(0.21f), kHeadY = R(0.25f);

bool InPart(const Part& part, glm::vec2 p) {
    const glm::vec2 ab = part.b - part.a;
    const float t = std::clamp(glm::dot(p - part.a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const float r = part.ra + (part.rb - part.ra) * t;
    return glm::length(p - (part.a + ab * t)) <= r;
}

Bounds PartsBounds(size_t first, size_t last) {
    Bounds b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (size_t i = first; i < last; ++i) {
        const Part& part = kParts[i];
        for (auto [c, r] : {std::pair{part.a, part.ra}, std::pair{part.b, part.rb}}) {
            b.min = glm::min(b.min, c - glm::vec2(r));
            b.max = glm::max(b.max, c + glm::vec2(r));
        }
    }
    b.min.y = std::max(b.min.y, 0.0f);  // the feet stand on the floor
    b.max.y += kBob;
    return b;
}

}  // namespace

bool Contains(glm::vec2 p) {
    p.y -= kBob;
    const glm::vec2 h = (p - kHead) / glm::vec2(kHeadX, kHeadY);
    if (glm::dot(h, h) <= 1.0f) return true;
    return std::any_of(kParts.begin(), kParts.end(),
                       [p](const Part& part) { return InPart(part, p); });
}

Bounds BodyBounds() {
    Bounds b = PartsBounds(0, kArmsFrom);
    b.min = glm::min(b.min, kHead - glm::vec2(kHeadX, kHeadY));
    b.max = glm::max(b.max, kHead + glm::vec2(kHeadX, kHeadY + kBob));
    return b;
}

Bounds ArmsBounds() {
    return PartsBounds(kArmsFrom, kParts.size());
}

std::optional<float> RayDistance(const engine::Ray& ray, const engine::Transform& root,
                                 glm::vec3 cameraPosition) {
    const glm::vec3 base = root.position();
    const float scale = std::abs(root.lossyScale().y);
    if (scale <= 0.0f) return std::nullopt;
    glm::vec3 toCamera = cameraPosition - base;
    toCamera.y = 0.0f;
    const float len = glm::length(toCamera);
    toCamera = len > 1e-5f ? toCamera / len : glm::vec3(0.0f, 0.0f, -1.0f);
    const float facing = glm::dot(ray.direction, toCamera);
    if (std::abs(facing) < 1e-6f) return std::nullopt;
    const float t = glm::dot(base - ray.origin, toCamera) / facing;
    if (t < 0.0f) return std::nullopt;
    const glm::vec3 offset = ray.GetPoint(t) - base;
    const glm::vec3 right = glm::cross(toCamera, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec2 figure{glm::dot(offset, right) / scale, offset.y / scale};
    if (!Contains(figure)) return std::nullopt;
    return t;
}

}  // namespace MonsterSilhouette
