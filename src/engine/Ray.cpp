/*
 * Intersects rays with boxes and spheres without keeping any state, giving a result only when the
 * ray enters the shape from outside.
 */
#include "engine/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

std::optional<RayBoxHit> IntersectRayBox(const glm::vec3& origin, const glm::vec3& direction,
                                         const glm::vec3& boxMin, const glm::vec3& boxMax) {
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    glm::vec3 normal{0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        float o = origin[axis];
        float d = direction[axis];
        // A ray parallel to this pair of faces misses if it starts outside them; otherwise the
        // axis sets no limit, and the near-zero division is avoided.
        if (std::abs(d) < 1e-12f) {
            if (o < boxMin[axis] || o > boxMax[axis]) return std::nullopt;
            continue;
        }
        float t1 = (boxMin[axis] - o) / d;
        float t2 = (boxMax[axis] - o) / d;
        float sign = -1.0f;  // entering through the min face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        // The latest entry over the axes is the box's entry and gives the normal. With o = -3, d =
        // 2 and a box from -1 to 1, t1 = 1, t2 = 2 and the sign is -1.
        if (t1 > tEnter) {
            tEnter = t1;
            normal = glm::vec3(0.0f);
            normal[axis] = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return std::nullopt;
    }
    if (tEnter < 0.0f) return std::nullopt;
    return RayBoxHit{tEnter, normal};
}

std::optional<float> IntersectRaySphere(const Ray& ray, const glm::vec3& centre, float radius) {
    glm::vec3 toOrigin = ray.origin - centre;
    float c = glm::dot(toOrigin, toOrigin) - radius * radius;
    if (c <= 0.0f) return std::nullopt;  // starts inside
    float b = glm::dot(toOrigin, ray.direction);
    if (b > 0.0f) return std::nullopt;  // pointing away
    // For a unit direction, t solves t*t + 2*b*t + c = 0. Starting 5 from the centre with radius
    // 1, b = -5, c = 24, disc = 1 and the result is 4.
    float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    return -b - std::sqrt(disc);
}

}  // namespace engine
