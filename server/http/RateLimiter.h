#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Korvane::Cryptsum::Server {

/// Per-address token bucket: up to `perMinute` requests in a burst, refilled
/// at `perMinute` a minute. 0 turns the limit off. Thread-safe.
class RateLimiter {
  public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

    bool Allow(const std::string& address);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    void Prune(std::chrono::steady_clock::time_point now);

    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace Korvane::Cryptsum::Server
