/*
 * Looks the animator up on each call, so nothing goes stale after reparenting.
 */
#include "engine/SkinnedMeshRenderer.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace engine {

Animator* SkinnedMeshRenderer::animator() const {
    return GetComponentInParent<Animator>(true);
}

}  // namespace engine
