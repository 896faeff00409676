/*
 * Spends one token per request from the address's bucket, which refills in proportion to the time
 * since its last call, refused calls included; one mutex covers the whole map.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::size_t kPruneAbove = 10000;

}  // namespace

bool RateLimiter::Allow(const std::string& address) {
    if (perMinute_ <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kPruneAbove) Prune(now);
    auto [it, inserted] = buckets_.try_emplace(address, Bucket{double(perMinute_), now});
    Bucket& bucket = it->second;
    if (!inserted) {
        const double seconds = std::chrono::duration<double>(now - bucket.last).count();
        // With perMinute_ at 30, a bucket holding 0.5 tokens gains 1.5 in 3 seconds and holds 2;
        // the cap keeps a long pause from saving up more than one full burst.
        bucket.tokens = std::min<double>(perMinute_, bucket.tokens + seconds * perMinute_ / 60.0);
        bucket.last = now;
    }
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::Prune(std::chrono::steady_clock::time_point now) {
    // Buckets idle for a minute are full again and can be forgotten.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (now - it->second.last > std::chrono::minutes(1)) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Korvane::Cryptsum::Server
