/*
 * Looks up the outline colour of a question type and sets it on the material of each particle
 * renderer, skipping missing ones; without colour data nothing changes.
 */
#include "battle/VFXChangeMaterialColor.h"

#include "battle/ColorConvert.h"
#include "engine/Material.h"

void VFXChangeMaterialColor::ChangeMaterialColor(
    Korvane::Cryptsum::MonstersData::SumsType sumType) {
    if (!outlineColorsData) return;
    engine::Color colour =
        Korvane::Cryptsum::ToColor(outlineColorsData->ReturnOutlineColor(sumType));
    for (auto& renderer : particleRenderer)
        if (renderer)
            if (engine::Material* material = renderer->material()) material->setColor(colour);
}
