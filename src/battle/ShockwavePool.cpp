/*
 * Both InstantiateShockwave overloads shift the position by 1 in y and -0.1 in z and pass it to
 * Show. Show reuses the first inactive object in the list picked by the inverse flag, or creates
 * one under this transform and adds it. An effect is free for reuse once its object is inactive.
 */
#include "battle/ShockwavePool.h"

engine::Ref<ShockwavePool> ShockwavePool::instance;

ShockwavePool* ShockwavePool::Instance() {
    return instance.get();
}

void ShockwavePool::Awake() {
    if (ShockwavePool* old = instance.get(); old && old != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = engine::Ref<ShockwavePool>(this);
}

void ShockwavePool::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here; the comparison keeps it from clearing the
    // registration of the live pool.
    if (instance.get() == this) instance.reset();
}

engine::GameObject* ShockwavePool::Show(const glm::vec3& at, bool inverse,
                                        const glm::quat& newRotation) {
    auto& pool = inverse ? shockwaveInverseList : shockwaveList;
    const engine::Prefab& effect = inverse ? shockwaveInverseEffect : shockwaveEffect;
    for (auto& item : pool) {
        if (!item || item->activeSelf()) continue;
        item->transform()->setPosition(at);
        item->SetActive(true);
        return item.get();
    }
    // Without a built prefab nothing is shown; both callers ignore the null.
    if (!effect.build) return nullptr;
    engine::GameObject* created = engine::Instantiate(effect, at, newRotation, transform());
    pool.emplace_back(created);
    return created;
}

void ShockwavePool::InstantiateShockwave(const glm::vec3& effectPosition, bool inverseShockwave) {
    Show(effectPosition + glm::vec3(0.0f, 1.0f, -0.1f), inverseShockwave,
         glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void ShockwavePool::InstantiateShockwave(engine::Transform* monsterTransform,
                                         bool inverseShockwave) {
    if (!monsterTransform) return;
    Show(monsterTransform->position() + glm::vec3(0.0f, 1.0f, -0.1f), inverseShockwave,
         monsterTransform->rotation());
}
