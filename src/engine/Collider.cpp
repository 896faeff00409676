/*
 * Decides whether a collider can be hit at all, and leads from a hit to its object, or to null
 * without a collider.
 */
#include "engine/Collider.h"

#include "engine/GameObject.h"

namespace engine {

bool Collider::IsHittable() const {
    return enabled_ && !IsDestroyed() && !IsDestroyQueued() && gameObject() &&
           gameObject()->activeInHierarchy();
}

GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

}  // namespace engine
