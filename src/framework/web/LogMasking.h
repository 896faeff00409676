#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Korvane::Selvo {

// Keeps credentials out of the application log. Only what is logged is masked;
// what is sent is never changed.
class LogMasking {
  public:
    static constexpr const char* kMask = "********";

    // The address with the values of the query parameters "Password" and
    // "AppPasscode" replaced by the mask.
    static std::string MaskUrl(std::string_view url);
    // The document with the value of every "Passcode" member, at any depth,
    // replaced by the mask.
    static nlohmann::ordered_json MaskBody(nlohmann::ordered_json body);
};

}  // namespace Korvane::Selvo
