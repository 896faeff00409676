#pragma once

#include <glm/vec3.hpp>

#include "engine/Collider.h"

namespace engine {

// A box of the given size around a centre, both in the object's local space.
class BoxCollider : public Collider {
  public:
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c) { center_ = c; }
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& s) { size_ = s; }

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;

  private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

}  // namespace engine
