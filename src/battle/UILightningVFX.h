#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "questions/MonstersData.h"

class VFXChangeMaterialColor;

// The pool of lightning effects played on a monster that loses a shield. Effects
// hide themselves after their lifetime and are then reused; the pool only grows.
class UILightningVFX : public engine::Behaviour {
  public:
    engine::Prefab lightning3DVFXTemplate;
    float shakeScreenTime = 0.0f;  // kept for the scene's tuning; nothing reads it
    std::vector<engine::Ref<VFXChangeMaterialColor>> effectsList;

    void StartLightningVFX(engine::Transform* monsterTransform,
                           Korvane::Cryptsum::MonstersData::SumsType sumType);
};
