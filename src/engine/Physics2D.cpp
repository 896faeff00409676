/*
 * Finds the 2D colliders under a point by testing them one by one; the single-result query runs
 * the full search and keeps its first entry.
 */
#include "engine/Physics2D.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace engine {

std::vector<Collider2D*> Physics2D::OverlapPointAll(const glm::vec2& point, LayerMask layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : FindObjectsOfType<Collider2D>()) {
        // The layer test comes first, so masked-out colliders skip the point test.
        if (layerMask.Contains(c->gameObject()->layer()) && c->OverlapPoint(point))
            out.push_back(c);
    }
    return out;
}

Collider2D* Physics2D::OverlapPoint(const glm::vec2& point, LayerMask layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
