#pragma once

#include <cstdint>
#include <string>

namespace Korvane::Cryptsum {

// The designers' tuning of the difficulty picker: default life and speed ranges, the
// base speed and the weights that turn a monster into one difficulty value. The picker
// copies these into its fields; one set is shared for the whole process.
struct MonsterDifficultyData {
    std::string monsterTemplate = "Mummy";
    std::int32_t minLife = 1;  // included
    std::int32_t maxLife = 3;  // excluded
    float moveSpeed = 1.0f;
    float zigzagMoveSpeedMultiplier = 0.0f;
    float minMoveSpeedMultiplier = 1.0f;
    float maxMoveSpeedMultiplier = 1.0f;
    float sum = 1.0f;
    float subtraction = 1.0f;
    float multiplication = 1.0f;
    float division = 1.0f;
    float exponential = 1.0f;
    std::int32_t easy = 1;
    std::int32_t medium = 2;
    std::int32_t hard = 3;
    float none = 0.0f;
    float zigZag = 1.0f;
};

}  // namespace Korvane::Cryptsum
