#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/LayerMask.h"

namespace engine {

class Collider2D;

// Point queries against the 2D colliders of every loaded scene (enabled, on
// active objects, on a layer in the mask). Points are screen pixels for
// colliders on interface objects, world x-y otherwise (see Collider2D).
class Physics2D {
  public:
    // The first collider (in creation order) containing the point, or null.
    static Collider2D* OverlapPoint(const glm::vec2& point,
                                    LayerMask layerMask = LayerMask::DefaultRaycastLayers());
    static std::vector<Collider2D*> OverlapPointAll(
        const glm::vec2& point, LayerMask layerMask = LayerMask::DefaultRaycastLayers());
};

}  // namespace engine
