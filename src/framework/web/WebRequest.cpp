/*
 * Carries one request from its settings to its response. Issue starts a coroutine that clears the
 * last outcome, builds the HttpRequestSpec, shows the indicator, submits to the controller's
 * transport and waits for the result. WebEnvelope::Read then interprets the body, and completion
 * is signalled last. The same object can be sent again, since each run resets the outcome first.
 */
#include "framework/web/WebRequest.h"

#include <spdlog/spdlog.h>

#include "engine/Object.h"
#include "framework/web/LogMasking.h"
#include "framework/web/WebController.h"
#include "framework/web/WebEnvelope.h"

namespace Korvane::Selvo {

namespace {

// Strings go in without JSON quotes; other values use their JSON text.
std::string FieldText(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

// Fetching the response also takes down the loading indicator.
std::shared_ptr<WebResponse> WebRequest::GetResponse() {
    DestroyLoading();
    return response;
}

std::string WebRequest::CalcMethod() const {
    const bool hasRequestData = requestData.is_object() && !requestData.empty();
    return (!data.Encode().empty() || hasRequestData) ? "POST" : "GET";
}

void WebRequest::Send(int timeout) {
    if (!webController) return;
    webController->StartCoroutine(Issue(timeout, std::nullopt));
}

engine::Routine WebRequest::Issue(int timeout, std::optional<engine::Prefab> loadingTemplate) {
    // Handing over a shared pointer keeps the request alive for the whole routine. The request
    // must therefore already be owned by a shared_ptr.
    return IssueRoutine(shared_from_this(), timeout, std::move(loadingTemplate));
}

std::string WebRequest::PrepareBody() {
    // With "JSON" only requestData is sent; the form fields in data stay out of the body.
    if (postType == "JSON") {
        headers["Content-Type"] = "application/json";
        return requestData.is_object() && !requestData.empty() ? requestData.dump() : std::string();
    }
    if (requestData.is_object() && !requestDataInForm_) {
        requestDataInForm_ = true;  // a request sent again carries its fields once
        // One level of nesting is flattened into bracketed names: {"a":"x","b":{"c":1}} adds a=x
        // and b[c]=1, the brackets being percent-encoded by Encode.
        for (auto it = requestData.begin(); it != requestData.end(); ++it) {
            if (it->is_string()) {
                data.AddField(it.key(), it->get<std::string>());
            } else if (it->is_object()) {
                for (auto inner = it->begin(); inner != it->end(); ++inner)
                    data.AddField(it.key() + "[" + inner.key() + "]", FieldText(*inner));
            }
        }
    }
    return data.Encode();
}

void WebRequest::DestroyLoading() {
    if (loading) engine::Destroy(loading.get());
    loading.reset();
}

engine::Routine WebRequest::IssueRoutine(std::shared_ptr<WebRequest> self, int timeout,
                                         std::optional<engine::Prefab> loadingTemplate) {
    WebRequest& r = *self;
    // A request sent again is incomplete until its new exchange has ended.
    r.isComplete_ = false;
    r.isNull = true;
    r.response.reset();
    r.error.clear();
    if (r.method.empty()) r.method = r.CalcMethod();
    // Used for logging only; the spec below gets the real address.
    const std::string shownUrl = LogMasking::MaskUrl(r.url);
    spdlog::info("Issuing request to {} using method {}", shownUrl, r.method);

    HttpRequestSpec spec;
    spec.url = r.url;
    spec.method = r.method == "POST" ? "POST" : "GET";
    if (spec.method == "POST") {
        spdlog::info("Posting with post type {}", r.postType);
        // Has to run before the headers are copied, because it may set Content-Type.
        spec.body = r.PrepareBody();
    }
    for (const auto& header : r.headers) spec.headers.push_back(header);
    // Otherwise the spec keeps its default of 0, meaning no time-out.
    if (timeout > 0) spec.timeoutSeconds = timeout;

    if (loadingTemplate && loadingTemplate->build) {
        engine::GameObject* indicator =
            engine::Instantiate(*loadingTemplate, r.loadingParent.get());
        indicator->transform()->setLocalPosition({0.0f, 0.0f, -5.0f});
        indicator->transform()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        r.loading = indicator;
    }

    std::shared_ptr<HttpTransport> transport =
        r.webController ? r.webController->Transport() : nullptr;
    std::optional<HttpResult> result;
    if (transport) {
        // Drops the exchange when this routine is stopped before it ended.
        struct CancelOnStop {
            std::shared_ptr<HttpTransport> transport;
            HttpTransport::Handle handle;
            bool ended = false;
            ~CancelOnStop() {
                if (!ended) transport->Cancel(handle);
            }
        } exchange{transport, transport->Submit(std::move(spec))};
        // Testing once per frame; the exchange itself runs on the transport.
        co_await engine::WaitUntil(
            [&] { return (result = exchange.transport->Poll(exchange.handle)).has_value(); });
        // Poll has already made the transport forget the handle, so the destructor has nothing to
        // cancel. If the routine is destroyed while waiting, this line is not reached and the
        // destructor cancels.
        exchange.ended = true;
    } else {
        // Gives result a value on this path too, since it is dereferenced below.
        result = HttpResult{true, "No web controller", 0, ""};
    }

    spdlog::info("Receiving response from {}", shownUrl);
    if (result->connectionError) {
        // The response stays null and isNull stays true, which is how NullResponseHandler
        // recognises that a retry is due.
        r.error = result->error;
    } else {
        WebEnvelope::Outcome outcome = WebEnvelope::Read(r.returnType, result->body);
        r.rawText = std::move(outcome.rawText);
        r.rawData_ = std::move(outcome.rawData);
        r.decodedText = std::move(outcome.decodedText);
        r.isNull = outcome.isNull;
        r.response = std::make_shared<WebResponse>(std::move(outcome.response));
    }
    // Set only after response, error and isNull are in place, because Exchange reads them once
    // this turns true.
    r.isComplete_ = true;
    r.DestroyLoading();
}

}  // namespace Korvane::Selvo
