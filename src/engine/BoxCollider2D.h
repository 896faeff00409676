#pragma once

#include "engine/Collider2D.h"

namespace engine {

// A rectangle of the given size centred on the offset.
class BoxCollider2D : public Collider2D {
  public:
    const glm::vec2& size() const { return size_; }
    void setSize(const glm::vec2& s) { size_ = s; }

  protected:
    bool ContainsLocal(const glm::vec2& local) const override;

  private:
    glm::vec2 size_{1.0f, 1.0f};
};

}  // namespace engine
