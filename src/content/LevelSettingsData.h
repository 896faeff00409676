#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/SceneryData.h"
#include "questions/RoomData.h"

namespace Korvane::Cryptsum {

// The playable definition of a level: its mode, its candidate first rooms, the level
// after it, its lock and its scenery. Owned by the loaded data set for the whole
// process; the room, scenery and next-level pointers refer into the same set.
struct LevelSettingsData {
    enum class Mode : std::int32_t {
        Survival = 0,
        Adventure = 1,
    };

    // The level asset's name ("Adventure_1"); events name their level by it.
    std::string name;

    Mode LevelMode = Mode::Survival;
    std::int32_t Id = 0;
    bool Locked = false;
    std::int32_t Index = 0;
    // Rooms played after the first one; a run plays TotalRooms + 1 rooms.
    std::int32_t TotalRooms = 0;
    SceneryData* sceneryData = nullptr;
    std::vector<RoomData*> FirstRoom;
    LevelSettingsData* NextLevel = nullptr;
    // Score of the run in progress or just finished (sum of its room scores).
    std::int32_t Score = 0;
    std::int32_t Stars = 0;

    // "Survival" or "Adventure": the member name used in run and board names.
    static std::string_view ModeName(Mode mode) {
        return mode == Mode::Adventure ? "Adventure" : "Survival";
    }
};

}  // namespace Korvane::Cryptsum
