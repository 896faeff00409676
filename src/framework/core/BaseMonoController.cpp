/*
 * Keeps one live instance per exact class across scene loads: Awake looks up components of its own
 * dynamic type, then either removes its object or makes it persistent.
 */
#include "framework/core/BaseMonoController.h"

#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace Korvane::Selvo {

void BaseMonoController::Awake() {
    const auto live = engine::detail::FindComponents(&typeid(*this));
    if (live.size() >= 2) {
        duplicate_ = true;
        Destroy();
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void BaseMonoController::Destroy() {
    gameObject()->SetActive(false);
    engine::Destroy(gameObject());
}

}  // namespace Korvane::Selvo
