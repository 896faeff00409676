/*
 * Puts a mummy's body and eyes together on a given root, and works out how a battle monster should
 * look. KindOf maps life, question type and ability to a look without touching any object.
 * MummyKindLook keeps the latest result, takes a new one when the life count passes the highest
 * seen since it was enabled, and writes its marks to the body's current material.
 */
#include "scenes/MummyFigure.h"

#include <algorithm>

#include <glm/vec3.hpp>

#include "battle/BaseMonster.h"
#include "engine/Animator.h"
#include "engine/DrawRoles.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"

namespace Korvane::Cryptsum {

MummyFigure BuildMummyFigure(engine::GameObject& root,
                             std::shared_ptr<const engine::AnimatorController> animations) {
    using engine::Color;
    MummyFigure figure;
    // Each call makes its own materials, so marks written to one mummy's body do not show on
    // another's.
    auto bodyMaterial = std::make_shared<engine::Material>("Standard", "MummyBody");
    bodyMaterial->SetColor("_Color", Color(0.85f, 0.8f, 0.65f, 1.0f));
    bodyMaterial->SetColor("_EmissionColor", Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto outline = std::make_shared<engine::Material>("Outline", "MummyOutline");
    outline->SetFloat("NewAlphaClip", 0.5f);

    figure.animator = root.AddComponent<engine::Animator>();
    figure.animator->setController(std::move(animations));
    figure.body = root.AddComponent<engine::SkinnedMeshRenderer>();
    figure.body->setMesh("Mummy");
    figure.body->setSharedMaterials({bodyMaterial, outline});

    figure.eyes = engine::GameObject::Create("Eyes", root.transform());
    figure.eyes->transform()->setLocalPosition({0.0f, 1.65f, -0.3f});
    figure.eyes->transform()->setLocalScale({0.35f, 0.08f, 0.05f});
    auto* eyesMesh = figure.eyes->AddComponent<engine::MeshRenderer>();
    eyesMesh->setMesh("Cube");
    eyesMesh->setRole(engine::RenderRole::MonsterEyes);
    auto glow = std::make_shared<engine::Material>("Unlit", "MummyEyes");
    glow->SetColor("_Color", Color(1.0f, 0.85f, 0.2f, 1.0f));
    eyesMesh->setSharedMaterial(glow);
    return figure;
}

}  // namespace Korvane::Cryptsum

namespace Korvane::Cryptsum {

MummyKind KindOf(std::int32_t life, MonstersData::SumsType type, MonstersData::Abilities ability) {
    MummyKind kind;
    static constexpr float kScales[] = {0.88f, 1.0f, 1.12f, 1.2f, 1.26f};
    // Clamping keeps the index within the five entries: life 3 reads index 2 and gives 1.12, 0
    // gives 0.88 and 9 gives 1.26.
    kind.scale = kScales[std::clamp(life, 1, 5) - 1];
    kind.crown = life >= 3;
    kind.wraps = static_cast<int>(type);
    kind.looseEnds = ability == MonstersData::Abilities::ZigZag;
    return kind;
}

// With the count back at zero, the first LateUpdate that finds a positive life takes a fresh kind;
// until then kind_ still holds the old one.
void MummyKindLook::OnEnable() {
    life_ = 0;
}

void MummyKindLook::LateUpdate() {
    const BaseMonster* m = monster.get();
    if (!m) return;
    // Lives only go down within one life of the pooled object: the most seen
    // since it came back is what it was set up with.
    if (m->monsterLife > life_) {
        life_ = m->monsterLife;
        kind_ = KindOf(life_, m->sumType, m->ability);
        transform()->setLocalScale(glm::vec3(kind_.scale));
    }
    // The body's material changes (its dissolve takes a fresh one): mark
    // whichever it wears.
    engine::SkinnedMeshRenderer* renderer = body.get();
    const std::shared_ptr<engine::Material> material =
        renderer ? renderer->sharedMaterial() : nullptr;
    if (!material) return;
    // Compares first, so a material that already has the marks is not written every frame.
    auto mark = [&](const char* property, float value) {
        if (material->GetFloat(property) != value) material->SetFloat(property, value);
    };
    mark("_Wraps", float(kind_.wraps));
    mark("_Crown", kind_.crown ? 1.0f : 0.0f);
    mark("_LooseEnds", kind_.looseEnds ? 1.0f : 0.0f);
}

}  // namespace Korvane::Cryptsum
