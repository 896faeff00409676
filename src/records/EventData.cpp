/*
 * Turns one row of the events list into an EventData: Set fills the members named in
 * MapProperties, and FromRow adds the Params array itself.
 */
#include "records/EventData.h"

EventData EventData::FromRow(const nlohmann::ordered_json& row) {
    EventData event;
    event.Set(row);
    if (!row.is_object()) return event;
    const auto params = row.find("Params");
    if (params == row.end() || !params->is_array()) return event;
    // Entries that read as the same number share one key, and the last of them stays.
    for (const auto& element : *params) event.Params[IntOf(element)] = TextOf(element);
    return event;
}

void EventData::MapProperties(Korvane::Selvo::PropertyList& properties) {
    properties("Id", Id)("AppleId", AppleId)("Name", Name)("Code", Code)(
        "TimeCreated", TimeCreated)("TimeUpdated", TimeUpdated)("TimeStart", TimeStart)(
        "TimeEnd", TimeEnd)("OwnerUserId", OwnerUserId)("Data", Data)("Status", Status)(
        "Description", Description)("RunStatus", RunStatus)("JoinStatus", JoinStatus);
}
