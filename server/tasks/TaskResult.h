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
    std::string newSessionToken;     // non-empty: set as the session cookie
    int httpStatus = 200;

    static TaskResult Ok(nlohmann::ordered_json payload = nullptr) {
        TaskResult result;
        result.success = true;
        result.message = "OK";
        result.payload = std::move(payload);
        return result;
    }
    static TaskResult Fail(std::string error) {
        TaskResult result;
        result.error = std::move(error);
        return result;
    }
};

}  // namespace Korvane::Cryptsum::Server
