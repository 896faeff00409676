/*
 * Fixed threads take jobs from one queue, oldest first; the mutex guards the queue and the stop
 * flag, and TryPost and Stop signal the waiting threads.
 */
#include "server/http/WorkPool.h"

namespace Korvane::Cryptsum::Server {

WorkPool::WorkPool(int threads, std::size_t queueLimit) : queueLimit_(queueLimit) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkPool::~WorkPool() {
    Stop();
}

bool WorkPool::TryPost(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueLimit_) return false;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void WorkPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void WorkPool::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping, so jobs queued before Stop
            // still run.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked, so a long job holds up neither TryPost nor the other threads.
        job();
    }
}

}  // namespace Korvane::Cryptsum::Server
