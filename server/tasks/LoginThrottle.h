#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/tasks/Clock.h"

namespace Korvane::Cryptsum::Server {

/// Failed-login throttling, per client address and per app account: after
/// `perAddress` (or `perAccount`) failures within a window, further attempts
/// are refused until the window ends, before any password hash is computed.
/// An address also has at most a few checks in flight at once, so that a
/// burst from one address cannot take every worker while they hash.
/// Thread-safe.
class LoginThrottle {
  public:
    LoginThrottle(const Clock& clock, int perAddress, int perAccount, int windowSeconds);

    /// 0 when the attempt may go on (it then counts as in flight until End),
    /// else the seconds after which to try again. `account` is empty for a
    /// name that names no account: those are throttled by address only, so
    /// made-up names cannot fill the table.
    int Begin(const std::string& address, const std::string& account);
    /// Ends an attempt that Begin let through.
    void End(const std::string& address, const std::string& account, bool failed);

    static constexpr int kInFlightPerAddress = 2;

  private:
    struct Entry {
        int failures = 0;
        std::int64_t windowStart = 0;
        int inFlight = 0;
    };
    using Table = std::unordered_map<std::string, Entry>;
    // Seconds to wait for `entry` with at most `limit` failures, or 0.
    int Wait(Entry& entry, int limit, std::int64_t now) const;
    void Finish(Table& table, const std::string& key, bool failed, std::int64_t now);
    void Prune(Table& table, std::int64_t now);

    const Clock& clock_;
    const int perAddress_;
    const int perAccount_;
    const int window_;
    std::mutex mutex_;
    Table addresses_;
    Table accounts_;
};

}  // namespace Korvane::Cryptsum::Server
