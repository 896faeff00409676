/*
 * Casts a ray by testing the colliders it finds one after another, so the cost of a cast grows
 * with their number; both Raycast forms go through RaycastAll.
 */
#include "engine/Physics.h"

#include <algorithm>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace engine {

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance,
                                            LayerMask layerMask) {
    std::vector<RaycastHit> hits;
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        if (!collider->IsHittable() || !layerMask.Contains(collider->gameObject()->layer())) {
            continue;
        }
        if (auto hit = collider->Raycast(ray, maxDistance)) hits.push_back(*hit);
    }
    // Hits arrive in search order, so they are sorted by distance here; the stable sort keeps the
    // search order among equal distances.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask) {
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return false;
    // The list is sorted, so its front is the nearest hit.
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask layerMask) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

}  // namespace engine
