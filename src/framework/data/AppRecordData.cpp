/*
 * Maps a server record onto its fields and rebuilds the Data map, which the generic mapping can
 * only clear.
 */
#include "framework/data/AppRecordData.h"

namespace Korvane::Selvo {

void AppRecordData::MapProperties(PropertyList& properties) {
    properties("Id", Id)("AppUserId", AppUserId)("AppId", AppId)("Time", Time)(
        "TimeUpdated", TimeUpdated)("Name", Name)("Value", Value)("Username", Username)(
        "Country", Country)("Data", Data);
}

void AppRecordData::Set(const Json& data) {
    BaseObject::Set(data);
    // Cleared here too because the base returns early for an empty object, and entries from an
    // earlier Set must not remain.
    Data = {};
    if (!data.is_object()) return;
    auto member = data.find("Data");
    if (member == data.end() || member->is_null()) return;
    // The member's text is read again as a document of its own.
    Json parsed = Json::parse(member->dump(), nullptr, false);
    if (!parsed.is_object()) return;
    for (const auto& [name, value] : parsed.items()) Data[name] = TextOf(value);
}

}  // namespace Korvane::Selvo
