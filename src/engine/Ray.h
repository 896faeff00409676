#pragma once

#include <optional>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

// A half-line in world space. The direction is kept unit length.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const glm::vec3& from, const glm::vec3& dir)
        : origin(from), direction(glm::length(dir) > 0.0f ? glm::normalize(dir) : dir) {}

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Where a ray (origin o, any non-zero direction d, not normalised) first enters
// an axis-aligned box; the parameter t such that o + t d is the entry point, and
// the outward face normal there. Nothing when it misses or the box lies behind;
// a ray that starts inside the box does not hit it.
struct RayBoxHit {
    float t;
    glm::vec3 normal;
};
std::optional<RayBoxHit> IntersectRayBox(const glm::vec3& origin, const glm::vec3& direction,
                                         const glm::vec3& boxMin, const glm::vec3& boxMax);

// The parameter t (along a unit direction) at which a ray enters a sphere;
// nothing when it misses, the sphere is behind, or the ray starts inside.
std::optional<float> IntersectRaySphere(const Ray& ray, const glm::vec3& centre, float radius);

}  // namespace engine
