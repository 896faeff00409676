#pragma once

#include <limits>
#include <optional>

#include "engine/Component.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"

namespace engine {

// Base of the 3D shapes that ray casts hit. A shape is given in its object's
// local space (centre and size), so it follows the object's position, rotation
// and scale. A disabled collider, or one on an inactive object, is never hit.
// Triggers are hit like solid colliders.
class Collider : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger) { isTrigger_ = trigger; }

    // The hit of this collider alone within maxDistance, ignoring enabled state.
    virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;

    // Enabled, on an active object, and not being destroyed.
    bool IsHittable() const;

  private:
    bool enabled_ = true;
    bool isTrigger_ = false;
};

}  // namespace engine
