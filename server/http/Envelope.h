#pragma once

#include <string>

#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

/// The answer body of the API: the Base64 text of a JSON object with
/// "Success", "Message", "Error" and, when there is data, "Payload".
class Envelope {
  public:
    static std::string Encode(const TaskResult& result);
    /// The JSON text before Base64.
    static std::string Json(const TaskResult& result);
};

}  // namespace Korvane::Cryptsum::Server
