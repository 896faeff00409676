/*
 * Turns the Survival statuses into one JSON text and back, leaving the form of each entry to the
 * record's own mapping.
 */
#include "records/LocationStatus.h"

#include <nlohmann/json.hpp>

namespace Korvane::Cryptsum {

namespace {
using Json = nlohmann::ordered_json;
using Korvane::Selvo::BaseObject;
}  // namespace

std::string LocationStatus::Write(const StatusMap& statuses) {
    Json document = Json::object();
    for (const auto& [id, status] : statuses) document[std::to_string(id)] = status.ToJsonNode();
    return document.dump();
}

LocationStatus::StatusMap LocationStatus::Read(std::string_view text, std::size_t* skipped) {
    StatusMap statuses;
    std::size_t dropped = 0;
    // Exceptions are off, so malformed text gives a discarded value, which is not an object, and
    // the map stays empty.
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_object()) {
        for (const Json& value : document) {
            const auto id = value.is_object() ? value.find("SurvivalId") : value.end();
            if (!value.is_object() || id == value.end() || !BaseObject::NumberOf(*id)) {
                ++dropped;
                continue;
            }
            PerformanceData status;
            status.Set(value);
            // The member's key is not consulted: an entry under "7" whose SurvivalId is 3 lands on
            // 3, and a later duplicate wins.
            statuses[status.SurvivalId] = status;
        }
    }
    if (skipped != nullptr) *skipped = dropped;
    return statuses;
}

}  // namespace Korvane::Cryptsum
