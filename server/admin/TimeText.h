#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Cryptsum::Server {

/// The times the admin command line takes and prints.
class TimeText {
  public:
    /// Seconds since 1970 UTC from either a decimal number of seconds
    /// ("1798225200") or an ISO 8601 date and time with its zone:
    /// "2026-12-25T18:00:00+01:00", "...Z", "...+0100", minutes without
    /// seconds ("2026-12-25T18:00Z") and a space instead of the "T". A time
    /// without a zone is refused: it would mean a different moment on every
    /// machine. Empty on failure, with `error` naming the problem.
    static std::optional<std::int64_t> Parse(std::string_view text, std::string& error);

    /// "2026-12-25T17:00:00Z".
    static std::string Format(std::int64_t seconds);
};

}  // namespace Korvane::Cryptsum::Server
