#pragma once

#include <glm/vec2.hpp>

#include "engine/Component.h"

namespace engine {

// Base of the flat shapes used on interface rectangles and sprites. A shape is
// given in its object's own plane: for an object with a RectTransform, its own
// space (relative to the pivot, canvas units), so OverlapPoint takes screen
// pixels; otherwise the transform's local x-y plane, with world points.
class Collider2D : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool v) { isTrigger_ = v; }
    const glm::vec2& offset() const { return offset_; }
    void setOffset(const glm::vec2& o) { offset_ = o; }

    // Whether the point (screen pixels for interface objects, else world x-y)
    // lies in the shape.
    bool OverlapPoint(const glm::vec2& point) const;

  protected:
    // Whether a point in the object's own plane, relative to offset, is inside.
    virtual bool ContainsLocal(const glm::vec2& local) const = 0;

  private:
    bool enabled_ = true;
    bool isTrigger_ = false;
    glm::vec2 offset_{0.0f};
};

}  // namespace engine
