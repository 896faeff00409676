#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Korvane::Cryptsum::Server {

/// Where the services read the time: whole seconds since 1970-01-01 UTC, the
/// unit of every stored time. The server runs on the system clock; tests give
/// it a clock they step, so that time-ordered rules are tested without waits.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t NowSeconds() const = 0;
};

class SystemClock final : public Clock {
  public:
    std::int64_t NowSeconds() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

/// A clock that moves only when told; safe to step while the server runs.
class SteppedClock final : public Clock {
  public:
    explicit SteppedClock(std::int64_t start = SystemClock().NowSeconds()) : now_(start) {}
    std::int64_t NowSeconds() const override { return now_.load(); }
    void Advance(std::int64_t seconds) { now_ += seconds; }

  private:
    std::atomic<std::int64_t> now_;
};

}  // namespace Korvane::Cryptsum::Server
