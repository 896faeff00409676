#pragma once

#include <memory>

#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/SkinnedMeshRenderer.h"

namespace Korvane::Cryptsum {

// What a mummy's figure is made of: the animated body (with its body and outline
// materials) and the glowing eyes that the figure draws.
struct MummyFigure {
    engine::Animator* animator = nullptr;
    engine::SkinnedMeshRenderer* body = nullptr;
    engine::GameObject* eyes = nullptr;
};

// Dresses `root` as a mummy's figure animated by `animations`: the battle's
// monsters and the menu's marching mummies look the same.
MummyFigure BuildMummyFigure(engine::GameObject& root,
                             std::shared_ptr<const engine::AnimatorController> animations);

}  // namespace Korvane::Cryptsum
