#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "questions/MonsterWave.h"

namespace Korvane::Cryptsum {

// One room of a level. Rooms are owned by the loaded data set and live for the whole
// process; NextRoom points at another room of the same set (only its first entry is
// followed) and never owns it. The training screen rewrites its room in place.
struct RoomData {
    // The room's identifier in the data assets (not used by play).
    std::string name;

    bool IsTraining = false;
    float DelayBetweenMonsterWaves = 0.0f;
    std::int32_t SpawnTimeIncreasePercentage = 10;
    std::int32_t MonsterSpeedIncreasePercentage = 5;
    std::vector<MonsterWave> MonsterWaves;
    std::vector<RoomData*> NextRoom;
};

}  // namespace Korvane::Cryptsum
