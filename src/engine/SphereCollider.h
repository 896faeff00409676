#pragma once

#include <glm/vec3.hpp>

#include "engine/Collider.h"

namespace engine {

// A sphere around a local centre. Its radius is scaled by the largest absolute
// component of the object's world scale, so it stays a sphere.
class SphereCollider : public Collider {
  public:
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c) { center_ = c; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;

  private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

}  // namespace engine
