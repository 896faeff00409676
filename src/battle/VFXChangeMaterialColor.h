#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "questions/MonstersData.h"
#include "questions/OutlineColorsData.h"

// Recolours a lightning effect's particles with a question type's outline colour.
class VFXChangeMaterialColor : public engine::Behaviour {
  public:
    const Korvane::Cryptsum::OutlineColorsData* outlineColorsData = nullptr;
    std::vector<engine::Ref<engine::Renderer>> particleRenderer;

    void ChangeMaterialColor(Korvane::Cryptsum::MonstersData::SumsType sumType);
};
