/*
 * Turns a call into a WebRequest, fills it from the controller's settings and starts its routine
 * here. Request is the main path: it settles the address, fields, method and time-out, logs the
 * request by name and returns it while the exchange is still to be awaited. The routine later
 * comes back to Transport for the client. The lookup methods read the same log, which holds one
 * request per name.
 */
#include "framework/web/WebController.h"

#include <sys/utsname.h>

#include <spdlog/spdlog.h>

#include "framework/util/UtilityController.h"
#include "framework/web/CurlTransport.h"

namespace Korvane::Selvo {

namespace {

// Joins the system and machine names, giving for example "Linux x86_64".
std::string LocalDeviceModel() {
    utsname info{};
    if (uname(&info) != 0) return "Unknown";
    return std::string(info.sysname) + " " + info.machine;
}

}  // namespace

void WebController::Awake() {
    BaseMonoController::Awake();
}

std::shared_ptr<HttpTransport> WebController::Transport() {
    if (!transport) transport = std::make_shared<CurlTransport>();
    return transport;
}

std::shared_ptr<WebRequest> WebController::Request(
    engine::Transform* parentTransform, const std::string& url, const std::string& returnType,
    int timeout, const std::string& logType, bool showLoading,
    const std::optional<WebRequest::Headers>& headers, const std::string& postType,
    const std::optional<nlohmann::ordered_json>& requestData,
    const std::optional<std::string>& method) {
    auto request = std::make_shared<WebRequest>();
    request->webController = this;
    request->url = url;
    // The failed request is returned already complete, so a waiting Exchange ends with its error.
    // It is neither logged nor issued.
    if (url.empty()) {
        request->error = "Empty url";
        request->setComplete(true);
        return request;
    }
    // Built once and copied into each request. Later changes to applicationVersion or deviceModel
    // show only after baseData has been reset, as NullResponseHandler::Cleanup does.
    if (!baseData) {
        spdlog::info("Adding base data");
        WebForm form;
        form.AddField("version",
                      applicationVersion.empty() ? SELVO_APP_VERSION : applicationVersion);
        form.AddField("device", deviceModel.empty() ? LocalDeviceModel() : deviceModel);
        form.AddField("interface", UtilityController::CalcInterfaceType());
        baseData = std::move(form);
    }
    std::string address = url;
    if (address.find("http") == std::string::npos)
        address = (returnType == "json" ? baseAPIUrl : baseUrl) + address;

    request->url = address;
    request->returnType = returnType;
    request->data = *baseData;
    request->postType = postType;
    if (headers) request->headers = *headers;
    if (requestData) request->requestData = *requestData;
    // Must follow the assignments of data and requestData, because CalcMethod looks at both. The
    // base fields built above already make it "POST" unless the caller names a method.
    request->method = method ? *method : request->CalcMethod();
    if (parentTransform) request->loadingParent = parentTransform;
    // Zero selects the controller's time-out; a negative value passes through and means none.
    if (timeout == 0) timeout = requestTimeout;

    // Replaces an earlier request of the same name, which still runs to its end because its own
    // routine holds it.
    requestLog[logType] = request;
    request->logName = logType;
    StartCoroutine(request->Issue(timeout, showLoading ? loadingTemplate : std::nullopt));
    return request;
}

std::shared_ptr<WebRequest> WebController::Request(
    const std::string& url, const std::optional<WebRequest::Headers>& headers) {
    return Request(nullptr, url, "json", 0, "default", true, headers, "form", std::nullopt,
                   std::nullopt);
}

std::shared_ptr<WebRequest> WebController::GetRequest(const std::string& logType) {
    auto it = requestLog.find(logType);
    if (it != requestLog.end()) return it->second;
    // An unknown name gets a blank request rather than null, and it is not added to the log.
    auto request = std::make_shared<WebRequest>();
    request->webController = this;
    return request;
}

void WebController::SetProcessed(const std::string& logType) {
    auto it = requestLog.find(logType);
    if (it != requestLog.end()) it->second->setProcessed(true);
}

bool WebController::CalcIsProcessed(const std::string& logType) const {
    auto it = requestLog.find(logType);
    // A name that was never requested counts as processed, so nobody waits for it.
    return it == requestLog.end() || it->second->isProcessed();
}

bool WebController::CalcIsCompleted(const std::string& logType) const {
    auto it = requestLog.find(logType);
    return it == requestLog.end() || it->second->isComplete();
}

}  // namespace Korvane::Selvo
