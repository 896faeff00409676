#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/data/BaseObject.h"

// A record of the server's events list. An event is a timed contest on a level
// of this game, with its own leaderboard and, optionally, a join code.
class EventData : public Korvane::Selvo::BaseObject {
  public:
    std::int32_t Id = 0;
    std::int32_t AppleId = 1;
    std::string Name;
    std::string Code;
    std::int32_t TimeCreated = 0;
    std::int32_t TimeUpdated = 0;
    std::int32_t TimeStart = 0;
    std::int32_t TimeEnd = 0;
    std::int32_t OwnerUserId = 0;
    // Extra values by index; index 0 holds the level's asset name. FromRow fills
    // it; the property mapping does not.
    std::map<std::int32_t, std::string> Params;
    std::string Data;
    std::string Status;
    std::string Description;
    std::string RunStatus;
    std::string JoinStatus;

    // Reads one row of the list: the mapped members first, then the "Params"
    // array, each entry keyed by the number it reads as (a level name reads as 0)
    // and stored as its JSON text with the quote marks stripped.
    static EventData FromRow(const nlohmann::ordered_json& row);

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override;
};
