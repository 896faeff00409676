/*
 * Serves answers from memory: Submit computes the result at once, and Poll holds it back until
 * that request's countdown is spent.
 */
#include "framework/web/ScriptedTransport.h"

#include "framework/web/WebEnvelope.h"

namespace Korvane::Selvo {

HttpTransport::Handle ScriptedTransport::Submit(HttpRequestSpec request) {
    sent.push_back(request);
    Pending pending;
    pending.result = responder ? responder(request) : HttpResult{false, "", 200, ""};
    // Copied per request, so changing pollsBeforeDone later affects only later submissions. With
    // 2, two polls return nothing and the third returns the result.
    pending.pollsLeft = pollsBeforeDone;
    const Handle handle = next_++;
    pending_[handle] = std::move(pending);
    return handle;
}

std::optional<HttpResult> ScriptedTransport::Poll(Handle handle) {
    auto it = pending_.find(handle);
    if (it == pending_.end()) return std::nullopt;
    if (it->second.pollsLeft > 0) {
        --it->second.pollsLeft;
        return std::nullopt;
    }
    HttpResult result = std::move(it->second.result);
    pending_.erase(it);
    return result;
}

HttpResult ScriptedTransport::Envelope(const std::string& jsonText) {
    return HttpResult{false, "", 200, WebEnvelope::EncodeBase64(jsonText)};
}

HttpResult ScriptedTransport::ConnectionError(const std::string& text) {
    return HttpResult{true, text, 0, ""};
}

}  // namespace Korvane::Selvo
