#include "server/http/Envelope.h"

#include "server/security/Secrets.h"

namespace Korvane::Cryptsum::Server {

std::string Envelope::Json(const TaskResult& result) {
    nlohmann::ordered_json body = {
        {"Success", result.success}, {"Message", result.message}, {"Error", result.error}};
    if (!result.payload.is_null()) body["Payload"] = result.payload;
    // Stored texts are not all checked for UTF-8 (analytics values, record
    // data); bad bytes are replaced rather than failing the answer.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Envelope::Encode(const TaskResult& result) {
    return Secrets::Base64Encode(Json(result));
}

}  // namespace Korvane::Cryptsum::Server
