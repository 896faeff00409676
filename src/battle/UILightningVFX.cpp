/*
 * Plays a lightning effect at a monster's position in the colour of its question type. It takes
 * the first inactive effect of the pool and creates a new one only when none is free.
 */
#include "battle/UILightningVFX.h"

#include "battle/VFXChangeMaterialColor.h"
#include "engine/GameObject.h"

void UILightningVFX::StartLightningVFX(engine::Transform* monsterTransform,
                                       Korvane::Cryptsum::MonstersData::SumsType sumType) {
    if (!monsterTransform) return;
    const glm::vec3 at = monsterTransform->position();
    for (auto& effect : effectsList) {
        if (!effect || effect->gameObject()->activeSelf()) continue;
        // Moved before it is activated, so it does not appear at its last position.
        effect->transform()->setPosition(at);
        effect->gameObject()->SetActive(true);
        effect->ChangeMaterialColor(sumType);
        return;
    }
    if (!lightning3DVFXTemplate.build) return;
    // The quaternion is w first, so this is no rotation.
    engine::GameObject* created = engine::Instantiate(
        lightning3DVFXTemplate, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), transform());
    auto* recolour = created->GetComponent<VFXChangeMaterialColor>();
    if (!recolour) recolour = created->AddComponent<VFXChangeMaterialColor>();
    recolour->ChangeMaterialColor(sumType);
    effectsList.emplace_back(recolour);
}
