#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseObject.h"

// One row of a leaderboard; Rank and Score are filled by the code that fetches boards.
class LevelRecordData : public Korvane::Selvo::BaseObject {
  public:
    std::int32_t Rank = 0;
    std::int32_t Id = 0;
    std::int32_t AppUserId = 0;
    std::string Username;
    std::int32_t Score = 0;
    std::int32_t Time = 0;
    std::int32_t TimeUpdated = 0;
    std::string Country;

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override;
};
