/*
 * Tests points against flat shapes: OverlapPoint brings the point into the object's own plane,
 * subtracts the offset and leaves the shape itself to ContainsLocal.
 */
#include "engine/Collider2D.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/BoxCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

bool Collider2D::OverlapPoint(const glm::vec2& point) const {
    if (!enabled_ || !gameObject() || !gameObject()->activeInHierarchy()) return false;
    glm::vec2 local;
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
        if (!rt->ScreenPointToLocalPoint(point, local)) return false;
    } else {
        // A 2D point has no depth, so it borrows the object's own z.
        local = glm::vec2(
            transform()->InverseTransformPoint(glm::vec3(point, transform()->position().z)));
    }
    return ContainsLocal(local - offset_);
}

bool BoxCollider2D::ContainsLocal(const glm::vec2& local) const {
    // A negative size gives the same box as a positive one, and the edges count as inside.
    glm::vec2 half = glm::abs(size_) * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y;
}

bool CircleCollider2D::ContainsLocal(const glm::vec2& local) const {
    return glm::length(local) <= std::abs(radius_);
}

}  // namespace engine
