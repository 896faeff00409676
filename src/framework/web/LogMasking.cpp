/*
 * Builds masked copies of addresses and JSON documents for logging, leaving the caller's originals
 * untouched.
 */
#include "framework/web/LogMasking.h"

namespace Korvane::Selvo {

namespace {

bool IsMaskedParameter(std::string_view name) {
    return name == "Password" || name == "AppPasscode";
}

// Recurses through objects and arrays; a matching member is replaced whole, even when its value is
// an object.
void MaskMembers(nlohmann::ordered_json& node) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "Passcode") {
                it.value() = LogMasking::kMask;
            } else {
                MaskMembers(it.value());
            }
        }
    } else if (node.is_array()) {
        for (auto& element : node) MaskMembers(element);
    }
}

}  // namespace

std::string LogMasking::MaskUrl(std::string_view url) {
    const size_t query = url.find('?');
    if (query == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, query + 1));
    size_t pos = query + 1;
    // The bound includes the end so that a trailing '&' survives: "x?a=1&" ends with an empty part
    // at pos 6, which adds nothing. "x?Password=p&a=1" becomes "x?Password=********&a=1".
    while (pos <= url.size()) {
        size_t end = url.find('&', pos);
        if (end == std::string_view::npos) end = url.size();
        std::string_view part = url.substr(pos, end - pos);
        const size_t eq = part.find('=');
        if (eq != std::string_view::npos && IsMaskedParameter(part.substr(0, eq))) {
            out.append(part.substr(0, eq + 1));
            out.append(kMask);
        } else {
            out.append(part);
        }
        if (end < url.size()) out += '&';
        pos = end + 1;
    }
    return out;
}

nlohmann::ordered_json LogMasking::MaskBody(nlohmann::ordered_json body) {
    MaskMembers(body);
    return body;
}

}  // namespace Korvane::Selvo
