#pragma once

#include "engine/Behaviour.h"

namespace engine {

class GameObject;

// Fades and gates a subtree of interface elements together: alpha multiplies
// into every graphic below it, interactable false makes every control below it
// non-interactable, blocksRaycasts false lets pointers pass through every
// graphic below it. Nested groups combine (alphas multiply, flags AND) unless a
// group ignores its parents. A disabled group has no effect.
class CanvasGroup : public Behaviour {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }
    bool interactable() const { return interactable_; }
    void setInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    // The combined effect of the groups on an object and its ancestors.
    static float EffectiveAlpha(const GameObject* object);
    static bool IsInteractable(const GameObject* object);
    static bool BlocksRaycasts(const GameObject* object);

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
