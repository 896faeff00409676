#pragma once

#include <memory>
#include <string>

#include "engine/Routine.h"
#include "framework/web/WebRequest.h"
#include "framework/web/WebResponse.h"

namespace Korvane::Selvo {

// What one exchange with the server came to.
struct ExchangeResult {
    // The server's answer; null when none arrived at all (no connection, no
    // issuer, time-out).
    std::shared_ptr<WebResponse> response;
    // The answer refused the request because the session has expired
    // ("Not Authorized"): the caller renews and starts its routine again.
    bool expired = false;
    // The answer carried nothing to read (an empty body, or none at all).
    bool isNull = true;
    // The answer's error text, or the request's own when no answer came.
    std::string error;
};

// The one way a routine waits for the server: wraps a request issued through
// WebController::Request, and `co_await exchange` resumes the routine (from the
// next frame on, testing once per frame) when the request is complete, giving
// its ExchangeResult. It holds the request alive while the routine waits, and
// the result it gives lives as long as it does. Keep it as a named local of the
// routine: awaiting a temporary would meet the compiler fault that WaitUntil
// guards against (awaited temporaries with destructors are destroyed twice), so
// that does not compile.
class Exchange {
  public:
    explicit Exchange(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    const std::shared_ptr<WebRequest>& request() const { return request_; }
    const ExchangeResult& result() const { return result_; }

    // True when the request's answer says the session has expired.
    static bool IsSessionExpired(const WebRequest& request);

    struct Awaiter {
        Exchange* self;
        bool await_ready() const noexcept { return false; }
        void await_suspend(engine::Routine::Handle handle) const;
        const ExchangeResult& await_resume() const;
    };
    Awaiter operator co_await() & noexcept { return Awaiter{this}; }
    void operator co_await() && = delete;

  private:
    void Finish();

    std::shared_ptr<WebRequest> request_;
    ExchangeResult result_;
};

}  // namespace Korvane::Selvo
