#pragma once

#include <cstdint>
#include <string>

namespace Korvane::Cryptsum {

// One monster to spawn: made by the difficulty picker per spawn and copied by the
// monster when it is set up. The enumerations nested here are shared by the whole
// game and compared by their numbers (levels are added to and capped at 9).
struct MonstersData {
    // Consecutive from 0: Level10 is 9.
    enum class SumsLevel : std::int32_t {
        Level1 = 0,
        Level2,
        Level3,
        Level4,
        Level5,
        Level6,
        Level7,
        Level8,
        Level9,
        Level10,
    };
    enum class SumsType : std::int32_t {
        Sum = 0,
        Subtraction = 1,
        Division = 2,
        Multiplication = 3,
        Exponential = 4,
    };
    enum class Abilities : std::int32_t {
        None = 0,
        ZigZag = 1,
    };

    // Name of the monster object template the spawner builds when its pool has no idle
    // monster.
    std::string MonsterTemplate;
    // Number of shields (questions); at least 1, the monster indexes its outline
    // thickness table with Life - 1.
    std::int32_t Life = 1;
    float MoveSpeed = 0.0f;
    SumsLevel SumsDifficulty = SumsLevel::Level1;
    SumsType SumType = SumsType::Sum;
    Abilities MonsterAbility = Abilities::None;
};

}  // namespace Korvane::Cryptsum
