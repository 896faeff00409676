/*
 * Tests a ray against the box in local space, where its sides line up with the axes, then reports
 * the hit in world space.
 */
#include "engine/BoxCollider.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/Transform.h"

namespace engine {

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    glm::mat4 toLocal = transform()->worldToLocalMatrix();
    // The direction keeps its world length per unit of t, so t stays the world distance.
    glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    // Taking the absolute size keeps the minimum corner below the maximum: a size of -2 gives a
    // half extent of 1, like 2.
    glm::vec3 half = glm::abs(size_) * 0.5f;
    auto hit = IntersectRayBox(origin, direction, center_ - half, center_ + half);
    if (!hit || hit->t > maxDistance) return std::nullopt;
    // Normals need the inverse transpose of local-to-world to stay perpendicular under uneven
    // scale; toLocal is already that inverse, so only the transpose remains.
    glm::mat3 normalMatrix = glm::transpose(glm::mat3(toLocal));
    RaycastHit result;
    result.collider = const_cast<BoxCollider*>(this);
    result.distance = hit->t;
    result.point = ray.GetPoint(hit->t);
    result.normal = glm::normalize(normalMatrix * hit->normal);
    return result;
}

}  // namespace engine
