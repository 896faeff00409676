#pragma once

#include <cstdint>
#include <memory>

#include "engine/AnimatorController.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/SkinnedMeshRenderer.h"
#include "questions/MonstersData.h"

namespace Korvane::Cryptsum {

class BaseMonster;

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

// How a monster of the battle looks by what it is: the more questions it
// carries the bigger it stands, and from three on it wears a crown; its
// question type picks the pattern of its bandages, and a monster that sways
// from side to side trails loose ends.
struct MummyKind {
    float scale = 1.0f;
    bool crown = false;
    int wraps = 0;
    bool looseEnds = false;
};
MummyKind KindOf(std::int32_t life, MonstersData::SumsType type, MonstersData::Abilities ability);

// Keeps a pooled monster's figure in its kind for each life: its size (the
// root's scale, which its pick boxes and silhouette follow) and the marks on
// its body material the figure is drawn from. The kind is taken from the
// monster's questions as it is set up; breaking one does not shrink it.
class MummyKindLook : public engine::Behaviour {
  public:
    engine::Ref<BaseMonster> monster;
    engine::Ref<engine::SkinnedMeshRenderer> body;

    const MummyKind& kind() const { return kind_; }

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    std::int32_t life_ = 0;
    MummyKind kind_;
};

}  // namespace Korvane::Cryptsum
