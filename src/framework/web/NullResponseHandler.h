#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "framework/web/WebResponse.h"

namespace Korvane::Selvo {

class WebController;

// Retry after an exchange that produced no answer at all: drops the issuer's
// base fields and the logged request, shows the loading indicator under the
// caller, and after one frame plus retryDelay real seconds calls back (the
// caller restarts its routine there). Retries are unbounded.
class NullResponseHandler {
  public:
    explicit NullResponseHandler(WebController* issuer) : webController(issuer) {}

    WebController* webController;
    float retryDelay = 1.0f;

    // Nothing when response is set. onComplete runs on the caller's routine;
    // when the caller is gone first it never runs.
    void HandleNullResponse(const std::shared_ptr<WebResponse>& response, const std::string& type,
                            engine::Behaviour* caller, std::function<void()> onComplete);
    void Cleanup(const std::string& type);
};

}  // namespace Korvane::Selvo
