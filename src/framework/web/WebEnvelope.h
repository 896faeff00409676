#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/web/WebResponse.h"

namespace Korvane::Selvo {

// Reads an answer body by its answer type ("json", "rawjson", "xml", "data",
// anything else like "json") into a response, following the server's envelope:
// Base64 of UTF-8 JSON text with "Success", "Message", "Error" and the data in
// "Payload", "Result" or "Action"."Response"."Result", plus "Resources".
class WebEnvelope {
  public:
    struct Outcome {
        WebResponse response;
        bool isNull = true;  // no usable answer: empty or unreadable body
        std::string rawText;
        std::vector<std::uint8_t> rawData;
        std::string decodedText;
    };

    // Never throws; an unreadable body gives isNull with "Request Failure".
    // Logs the decoded envelope with its "Passcode" values masked.
    static Outcome Read(std::string_view returnType, const std::string& body);
    // Standard Base64 (RFC 4648, with padding); nothing when the text is not Base64.
    static std::optional<std::string> DecodeBase64(std::string_view text);
    static std::string EncodeBase64(std::string_view bytes);
};

}  // namespace Korvane::Selvo
