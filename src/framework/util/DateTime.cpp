/*
 * Turns a DateTime into text by walking a pattern from left to right. RunLength measures each run
 * of one repeated character, and ToString picks the output from the letter and the length of the
 * run, then skips the whole run. Quoted text is handled first and bypasses the letters.
 */
#include "framework/util/DateTime.h"

#include <array>

#include <fmt/format.h>

namespace Korvane::Selvo {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// at must lie inside the pattern. The result is then at least 1, which keeps ToString's loop
// moving forward.
std::size_t RunLength(std::string_view pattern, std::size_t at) {
    std::size_t n = 1;
    while (at + n < pattern.size() && pattern[at + n] == pattern[at]) ++n;
    return n;
}

}  // namespace

std::string DateTime::ToString(std::string_view pattern) const {
    std::string out;
    // Only the month names use this clamped copy, which keeps the array index within 0 to 11; the
    // numeric forms print Month itself.
    const int month = (Month >= 1 && Month <= 12) ? Month : 1;
    // Hours 0 and 12 both show as 12, and 13 becomes 1.
    const int hour12 = Hour % 12 == 0 ? 12 : Hour % 12;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            std::size_t end = pattern.find('\'', i + 1);
            // An unclosed quote runs to the end of the pattern; i then passes size() and the loop
            // stops.
            if (end == std::string_view::npos) end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const std::size_t n = RunLength(pattern, i);
        switch (c) {
            case 'y':
                out += n <= 2 ? fmt::format("{:02}", Year % 100) : fmt::format("{:04}", Year);
                break;
            case 'M':
                if (n >= 4)
                    out += kMonthNames[month - 1];
                else if (n == 3)
                    out += std::string_view(kMonthNames[month - 1]).substr(0, 3);
                else
                    out += n == 2 ? fmt::format("{:02}", Month) : fmt::format("{}", Month);
                break;
            case 'd':
                out += n >= 2 ? fmt::format("{:02}", Day) : fmt::format("{}", Day);
                break;
            case 'H':
                out += n >= 2 ? fmt::format("{:02}", Hour) : fmt::format("{}", Hour);
                break;
            case 'h':
                out += n >= 2 ? fmt::format("{:02}", hour12) : fmt::format("{}", hour12);
                break;
            case 'm':
                out += n >= 2 ? fmt::format("{:02}", Minute) : fmt::format("{}", Minute);
                break;
            case 's':
                out += n >= 2 ? fmt::format("{:02}", Second) : fmt::format("{}", Second);
                break;
            case 't':
                out += Hour < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
                break;
            default:
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace Korvane::Selvo
