#include "scenes/MummyFigure.h"

#include "engine/Animator.h"
#include "engine/DrawRoles.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"

namespace Korvane::Cryptsum {

MummyFigure BuildMummyFigure(engine::GameObject& root,
                             std::shared_ptr<const engine::AnimatorController> animations) {
    using engine::Color;
    MummyFigure figure;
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
