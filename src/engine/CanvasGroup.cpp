#include "engine/CanvasGroup.h"

#include "engine/GameObject.h"

namespace engine {

namespace {

// Visits the enabled groups from the object upward until one ignores its parents.
template <class F>
void ForEachGroup(const GameObject* object, F&& visit) {
    for (const GameObject* o = object; o; o = o->parent()) {
        // Walks the components directly: this runs for every control every frame,
        // so it must not build a list per ancestor (and most objects have no
        // group at all, which the kept look-up answers at once).
        if (!o->GetComponent<CanvasGroup>()) continue;
        for (const auto& component : o->components()) {
            auto* group = ComponentAs<CanvasGroup>(component.get());
            if (!group || !group->enabled()) continue;
            visit(*group);
            if (group->ignoreParentGroups()) return;
        }
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool CanvasGroup::IsInteractable(const GameObject* object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.interactable(); });
    return result;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.blocksRaycasts(); });
    return result;
}

}  // namespace engine
