/*
 * Turns command-line time text into whole seconds since 1970 and back into UTC text. Parse first
 * decides between a plain number and a calendar time, then walks the latter from left to right
 * with one shared position that the helpers move only on success. Ranges are checked after the
 * date and time fields are read, the zone is applied last, and a failure leaves its reason in the
 * error text.
 */
#include "server/admin/TimeText.h"

#include <cctype>
#include <charconv>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace Korvane::Cryptsum::Server {

namespace {

// Reads exactly `digits` decimal digits at `pos`, advancing it.
bool Digits(std::string_view text, std::size_t& pos, int digits, int& value) {
    // The length is checked before any character is read, and pos stays put on failure, so "7" for
    // a two-digit field is refused rather than read as 7.
    if (pos + static_cast<std::size_t>(digits) > text.size()) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(digits);
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must already be 1 to 12, since it indexes the table; February 2028 gives 29, February 2100
// gives 28.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int64_t> TimeText::Parse(std::string_view text, std::string& error) {
    const std::string shown(text);
    if (text.empty()) {
        error = "the time is empty";
        return std::nullopt;
    }
    // Seconds since 1970: digits only.
    bool allDigits = true;
    // An empty text would pass this test, hence the earlier check. A compact date such as 20261225
    // also passes and is taken as that many seconds.
    for (char c : text) allDigits = allDigits && c >= '0' && c <= '9';
    if (allDigits) {
        std::int64_t seconds = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (ec != std::errc() || end != text.data() + text.size()) {
            error = "the time \"" + shown + "\" is too large";
            return std::nullopt;
        }
        return seconds;
    }

    const std::string expected =
        "the time \"" + shown +
        "\" is neither seconds since 1970 nor an ISO 8601 date and time with a zone"
        " (such as 2026-12-25T18:00:00+01:00 or 2026-12-25T17:00:00Z)";
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day)) {
        error = expected;
        return std::nullopt;
    }
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) {
        error = pos >= text.size() ? "the time \"" + shown +
                                         "\" has a date but no time of day and zone "
                                         "(such as T18:00:00+01:00)"
                                   : expected;
        return std::nullopt;
    }
    ++pos;
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute)) {
        error = expected;
        return std::nullopt;
    }
    // Seconds are optional and stay 0 when left out, but a colon here commits to two digits, so
    // "18:00:" is refused.
    if (pos < text.size() && text[pos] == ':' && !(++pos, Digits(text, pos, 2, second))) {
        error = expected;
        return std::nullopt;
    }
    // Fractions of a second are dropped: event times are whole seconds.
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        std::size_t first = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos == first) {
            error = expected;
            return std::nullopt;
        }
    }
    // The month is tested before DaysInMonth runs, which keeps its table index in range. A leap
    // second (60) is refused.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        error = "the time \"" + shown + "\" names a date or time of day that does not exist";
        return std::nullopt;
    }

    int offsetSeconds = 0;
    if (pos >= text.size()) {
        error = "the time \"" + shown +
                "\" has no zone: add Z for UTC or the offset from UTC, such as +01:00";
        return std::nullopt;
    }
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!Digits(text, pos, 2, offsetHours)) {
            error = expected;
            return std::nullopt;
        }
        if (pos < text.size()) {
            // The result is ignored because the colon is optional: +01:00, +0100 and a bare +01
            // all mean 3600 seconds.
            Expect(text, pos, ':');
            if (!Digits(text, pos, 2, offsetMinutes)) {
                error = expected;
                return std::nullopt;
            }
        }
        if (offsetHours > 18 || offsetMinutes > 59) {
            error = "the time \"" + shown + "\" has a zone offset beyond 18 hours";
            return std::nullopt;
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        error = expected;
        return std::nullopt;
    }
    // Anything left over after the zone, even a space, makes the whole text invalid.
    if (pos != text.size()) {
        error = expected;
        return std::nullopt;
    }

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC whatever the machine's zone, so the offset is subtracted:
    // 18:00:00+01:00 on 2026-12-25 becomes 17:00:00 UTC, or 1798218000.
    const std::int64_t utc = static_cast<std::int64_t>(timegm(&tm)) - offsetSeconds;
    // The offset can push a time below zero: 1970-01-01T00:30:00+01:00 gives 1800 - 3600 = -1800.
    if (utc < 0) {
        error = "the time \"" + shown + "\" is before 1970";
        return std::nullopt;
    }
    return utc;
}

std::string TimeText::Format(std::int64_t seconds) {
    // gmtime supplies UTC fields, which makes the literal Z correct.
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", fmt::gmtime(static_cast<std::time_t>(seconds)));
}

}  // namespace Korvane::Cryptsum::Server
