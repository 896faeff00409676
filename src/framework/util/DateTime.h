#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane::Selvo {

// A calendar moment in the device's local time zone, as shown to the player.
struct DateTime {
    std::int32_t Year = 1970;
    std::int32_t Month = 1;  // 1-12
    std::int32_t Day = 1;    // 1-31
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::int32_t Millisecond = 0;

    // Formats with a date pattern: "yyyy", "yy", "MMMM", "MMM", "MM", "M", "dd", "d",
    // "HH", "H", "hh", "h", "mm", "m", "ss", "s", "tt"; text in single quotes and every
    // other character are copied as they stand ("dd/MM/yy", "MMM dd, HH:mm ET").
    std::string ToString(std::string_view pattern) const;
};

}  // namespace Korvane::Selvo
