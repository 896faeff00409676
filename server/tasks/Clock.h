#pragma once

#include <chrono>
#include <cstdint>

namespace Korvane::Cryptsum::Server {

/// Whole seconds since 1970-01-01 UTC, the unit of every stored time.
inline std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Korvane::Cryptsum::Server
