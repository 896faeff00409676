#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/web/HttpTransport.h"

namespace Korvane::Selvo {

// The libcurl transport: one worker thread drives a multi handle with every
// exchange in flight; the main loop only submits and polls. All exchanges of one
// transport share a cookie engine, so the server's session cookie comes back on
// every later request. Lives as long as its owner; destroying it stops the
// worker and drops whatever is still in flight.
class CurlTransport final : public HttpTransport {
  public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    Handle Submit(HttpRequestSpec request) override;
    std::optional<HttpResult> Poll(Handle handle) override;
    void Cancel(Handle handle) override;
    // Forgets every cookie before the next exchange starts.
    void ClearCookies();

  private:
    struct Job;
    void Run();
    void StartJob(const std::shared_ptr<Job>& job);
    void FinishJob(void* easy, int code);

    void* multi_ = nullptr;
    void* share_ = nullptr;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> incoming_;
    std::map<Handle, std::shared_ptr<Job>> jobs_;
    Handle next_ = 1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> clearCookies_{false};
    std::thread worker_;
};

}  // namespace Korvane::Selvo
