#pragma once

#include <cstdint>
#include <vector>

#include "questions/MonstersData.h"

namespace Korvane::Cryptsum {

// One kind of monster a wave may send. Each list holds candidates drawn uniformly by
// the difficulty picker; an empty list means the picker's default range applies.
struct MonsterType {
    std::vector<std::int32_t> MonsterLife;
    std::vector<float> MoveSpeedMultiplier;
    std::vector<MonstersData::SumsType> SumType;
    std::vector<MonstersData::SumsLevel> SumDifficulty;
    std::vector<MonstersData::Abilities> MonsterAbility;
};

}  // namespace Korvane::Cryptsum
