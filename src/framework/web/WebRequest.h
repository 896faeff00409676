#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "framework/web/WebForm.h"
#include "framework/web/WebResponse.h"

namespace Korvane::Selvo {

class WebController;

// One server exchange and its outcome. Made by WebController::Request and held
// by shared pointer: the issuer's log keeps the last one per log name, callers
// keep theirs as long as they like. It becomes complete exactly once, holding
// either a response or, with no answer at all, an error text.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    using Headers = std::map<std::string, std::string>;

    WebController* webController = nullptr;
    std::string url;
    bool isNull = true;
    WebForm data;
    nlohmann::ordered_json requestData = nlohmann::ordered_json::object();
    Headers headers;
    std::string returnType = "text";
    std::string method = "GET";
    std::string postType = "form";
    std::string rawText;
    std::string decodedText;
    std::shared_ptr<WebResponse> response;
    std::string error;
    std::string logName;
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::Transform> loadingParent;

    bool isComplete() const { return isComplete_; }
    void setComplete(bool complete) { isComplete_ = complete; }
    bool isProcessed() const { return isProcessed_; }
    void setProcessed(bool processed) { isProcessed_ = processed; }
    const std::vector<std::uint8_t>& rawData() const { return rawData_; }

    // Removes the loading indicator if it is still shown, then gives the response
    // (null when no answer arrived).
    std::shared_ptr<WebResponse> GetResponse();

    void SetData(WebForm form) { data = std::move(form); }
    void SetRequestData(nlohmann::ordered_json value) { requestData = std::move(value); }
    void SetPostType(std::string value) { postType = std::move(value); }
    void SetMethod(std::string value) { method = std::move(value); }
    void SetHeaders(Headers value) { headers = std::move(value); }
    void SetUrl(std::string value) { url = std::move(value); }
    const std::string& GetUrl() const { return url; }
    void SetReturnType(std::string value) { returnType = std::move(value); }
    const std::string& GetError() const { return error; }
    void SetError(std::string value) { error = std::move(value); }

    // "POST" when the form encodes to a body or requestData has a member, else "GET".
    std::string CalcMethod() const;
    // Issues this request again on its controller, with no loading indicator.
    void Send(int timeout);
    // The routine that carries the exchange out; it keeps the request alive
    // until it has ended.
    engine::Routine Issue(int timeout, std::optional<engine::Prefab> loadingTemplate);

    // The body and headers the exchange sends, with requestData folded into the
    // form (or sent as JSON text with post type "JSON"). Also adds the
    // Content-Type header a JSON body needs.
    std::string PrepareBody();

  private:
    static engine::Routine IssueRoutine(std::shared_ptr<WebRequest> self, int timeout,
                                        std::optional<engine::Prefab> loadingTemplate);
    void DestroyLoading();

    bool isComplete_ = false;
    bool isProcessed_ = false;
    bool requestDataInForm_ = false;
    std::vector<std::uint8_t> rawData_;
};

}  // namespace Korvane::Selvo
