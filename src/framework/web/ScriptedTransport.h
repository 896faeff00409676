#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "framework/web/HttpTransport.h"

namespace Korvane::Selvo {

// A transport for tests: keeps every request it was given and answers each from
// a responder function, after a set number of polls. No thread, no network.
class ScriptedTransport final : public HttpTransport {
  public:
    using Responder = std::function<HttpResult(const HttpRequestSpec&)>;

    // The answer given to every request; a plain empty answer when unset.
    Responder responder;
    // Polls that report "not done" before each result appears.
    int pollsBeforeDone = 0;
    // Every submitted request, in order.
    std::vector<HttpRequestSpec> sent;

    Handle Submit(HttpRequestSpec request) override;
    std::optional<HttpResult> Poll(Handle handle) override;
    void Cancel(Handle handle) override { pending_.erase(handle); }
    size_t inFlight() const { return pending_.size(); }

    // An answer whose body is the Base64 of the JSON text.
    static HttpResult Envelope(const std::string& jsonText);
    static HttpResult ConnectionError(const std::string& text);

  private:
    struct Pending {
        HttpResult result;
        int pollsLeft = 0;
    };
    std::map<Handle, Pending> pending_;
    Handle next_ = 1;
};

}  // namespace Korvane::Selvo
