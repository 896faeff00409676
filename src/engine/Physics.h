#pragma once

#include <limits>
#include <vector>

#include "engine/LayerMask.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"

namespace engine {

// Ray casts against the 3D colliders of every loaded scene. A collider counts
// when it is enabled, its object is active in the hierarchy, and the object's
// layer is in the mask. A collider that contains the ray's origin is not hit.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance; false (hit untouched) when none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask layerMask = LayerMask::DefaultRaycastLayers());
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity,
                        LayerMask layerMask = LayerMask::DefaultRaycastLayers());
    // Every hit within maxDistance, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity,
        LayerMask layerMask = LayerMask::DefaultRaycastLayers());
};

}  // namespace engine
