#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"

// The pools of shockwave effects shown after a multiple answer. Scene singleton: a
// newer one destroys its own object.
class ShockwavePool : public engine::Behaviour {
  public:
    static ShockwavePool* Instance();

    engine::Prefab shockwaveEffect;
    engine::Prefab shockwaveInverseEffect;
    float delayBeforeAnimationStart = 0.0f;  // kept for the scene's tuning; nothing reads it
    std::vector<engine::Ref<engine::GameObject>> shockwaveList;
    std::vector<engine::Ref<engine::GameObject>> shockwaveInverseList;

    void InstantiateShockwave(const glm::vec3& effectPosition, bool inverseShockwave);
    void InstantiateShockwave(engine::Transform* monsterTransform, bool inverseShockwave);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::GameObject* Show(const glm::vec3& at, bool inverse, const glm::quat& newRotation);
    static engine::Ref<ShockwavePool> instance;
};
