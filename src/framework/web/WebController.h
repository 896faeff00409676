#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Prefab.h"
#include "engine/Transform.h"
#include "framework/core/BaseMonoController.h"
#include "framework/web/HttpTransport.h"
#include "framework/web/WebForm.h"
#include "framework/web/WebRequest.h"

namespace Korvane::Selvo {

// Issues every exchange with the game server: completes relative addresses
// from the configured bases, adds the app's base form fields, runs each
// exchange as a routine on this controller and keeps the last request per log
// name. Long-lived (one per run). The program sets the base addresses, the
// time-out, the loading indicator and, optionally, the transport before the
// first request; without a transport it makes a libcurl one.
class WebController : public BaseMonoController {
  public:
    std::string baseUrl;
    std::string baseAPIUrl;
    std::optional<WebForm> baseData;
    int requestTimeout = 0;  // seconds; 0 or less: none
    std::optional<engine::Prefab> loadingTemplate;
    std::map<std::string, std::shared_ptr<WebRequest>> requestLog;

    // What the base fields "version" and "device" say; set by the program.
    std::string applicationVersion;
    std::string deviceModel;
    std::shared_ptr<HttpTransport> transport;

    std::shared_ptr<WebRequest> Request(
        engine::Transform* parentTransform, const std::string& url, const std::string& returnType,
        int timeout, const std::string& logType, bool showLoading,
        const std::optional<WebRequest::Headers>& headers = std::nullopt,
        const std::string& postType = "form",
        const std::optional<nlohmann::ordered_json>& requestData = std::nullopt,
        const std::optional<std::string>& method = std::nullopt);
    // No parent, "json", the controller's time-out, log name "default", loading
    // shown, post type "form".
    std::shared_ptr<WebRequest> Request(
        const std::string& url, const std::optional<WebRequest::Headers>& headers = std::nullopt);

    std::shared_ptr<WebRequest> GetRequest(const std::string& logType);
    void SetProcessed(const std::string& logType);
    bool CalcIsProcessed(const std::string& logType) const;
    bool CalcIsCompleted(const std::string& logType) const;

    // The transport, made on first use when the program set none.
    std::shared_ptr<HttpTransport> Transport();

  protected:
    void Awake() override;
};

}  // namespace Korvane::Selvo
