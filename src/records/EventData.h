#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/data/BaseObject.h"

// One event as the server lists it: an online competition played on one of the
// game's levels and ranked on a board of its own.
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
    // The event's parameters; Params[0] names the level the event is played on.
    // Filled by FromRow, not by the property mapping.
    std::map<std::int32_t, std::string> Params;
    std::string Data;
    std::string Status;
    std::string Description;
    std::string RunStatus;
    std::string JoinStatus;

    // An event from one row of the events list: the mapped properties, then each
    // element of "Params" under its numeric value (0 for a text such as a level
    // name), holding its text without double-quotes.
    static EventData FromRow(const nlohmann::ordered_json& row);

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override;
};
