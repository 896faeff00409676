#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/util/OrderedMap.h"
#include "records/PerformanceData.h"

namespace Korvane::Cryptsum {

// The local save's Survival statistics ("locationStatus"): one JSON object whose
// members, keyed by level id, each hold one status in its record form.
class LocationStatus {
  public:
    using StatusMap = Korvane::Selvo::OrderedMap<std::int32_t, PerformanceData>;

    static std::string Write(const StatusMap& statuses);
    // The statuses of a saved text, keyed by each entry's own SurvivalId in the
    // order they appear. Text that is no JSON object gives none; an entry that is
    // no object or has no numeric SurvivalId is skipped (counted in `skipped`),
    // since it would otherwise land on level 0 and wipe that level's statistics.
    static StatusMap Read(std::string_view text, std::size_t* skipped = nullptr);
};

}  // namespace Korvane::Cryptsum
