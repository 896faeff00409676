#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Korvane::Cryptsum::Server {

/// A task's answer before it is wrapped in the envelope.
struct TaskResult {
    bool success = false;
    std::string message;
    std::string error;
    nlohmann::ordered_json payload;  // null: no "Payload" member
    // When not empty, the payload already written as JSON text (used instead
    // of `payload`): long lists are written straight to text, without a
    // JSON tree of every row.
    std::string payloadText;
    std::string newSessionToken;  // non-empty: set as the session cookie
    // The payload holds a secret (a passcode): its Base64 is computed in
    // constant time.
    bool secret = false;
    int httpStatus = 200;
    int retryAfterSeconds = 0;  // above 0: sent as Retry-After

    static TaskResult Ok(nlohmann::ordered_json payload = nullptr) {
        TaskResult result;
        result.success = true;
        result.message = "OK";
        result.payload = std::move(payload);
        return result;
    }
    static TaskResult OkText(std::string payloadText) {
        TaskResult result = Ok();
        result.payloadText = std::move(payloadText);
        return result;
    }
    static TaskResult Fail(std::string error) {
        TaskResult result;
        result.error = std::move(error);
        return result;
    }
};

}  // namespace Korvane::Cryptsum::Server
