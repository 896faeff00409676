#pragma once

#include <vector>

#include "questions/MonsterType.h"

namespace Korvane::Cryptsum {

// One wave of a room: its spawn pace, its difficulty budget and cap, and the kinds of
// monster it may send (at least one). The difficulty picker recognises a wave by its
// address, so waves stay in place inside their room for the whole process.
struct MonsterWave {
    float DelayBetweenMonsters = 0.0f;
    float WaveTotalMonsterDifficulty = 0.0f;
    float MaxMonsterDifficulty = 0.0f;
    std::vector<MonsterType> MonsterTypes;
};

}  // namespace Korvane::Cryptsum
