#pragma once

#include "engine/Collider2D.h"

namespace engine {

// A circle of the given radius around the offset.
class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

  protected:
    bool ContainsLocal(const glm::vec2& local) const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
