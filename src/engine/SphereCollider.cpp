/*
 * Tests a ray against the sphere in world space, so the hit distance, point and normal need no
 * conversion back from local space.
 */
#include "engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/Transform.h"

namespace engine {

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
    glm::vec3 scale = glm::abs(transform()->lossyScale());
    // A radius of 0.5 under scale (1, -3, 2) becomes 1.5.
    float worldRadius = radius_ * std::max({scale.x, scale.y, scale.z});
    glm::vec3 centre = transform()->TransformPoint(center_);
    auto t = IntersectRaySphere(ray, centre, worldRadius);
    if (!t || *t > maxDistance) return std::nullopt;
    RaycastHit result;
    result.collider = const_cast<SphereCollider*>(this);
    result.distance = *t;
    result.point = ray.GetPoint(*t);
    // Points outward from the centre, wherever the ray started.
    result.normal = glm::normalize(result.point - centre);
    return result;
}

}  // namespace engine
