#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Korvane::Cryptsum::Server {

/// A fixed set of threads for the work that blocks (password hashing,
/// SQLite), with a bounded queue: when it is full, TryPost refuses at once so
/// that the caller can answer "busy" instead of letting requests pile up.
class WorkPool {
  public:
    WorkPool(int threads, std::size_t queueLimit);
    ~WorkPool();  // runs what is queued, then joins
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    /// Queues `job`; false (and `job` dropped) when the queue is full or the
    /// pool is stopping.
    bool TryPost(std::function<void()> job);
    /// Lets the threads finish what is queued and joins them. Safe to call twice.
    void Stop();

  private:
    void Run();

    const std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace Korvane::Cryptsum::Server
