/*
 * Converts between ordered name and value pairs and their URL-encoded text, leaving the percent
 * coding to libcurl.
 */
#include "framework/web/WebForm.h"

#include <curl/curl.h>

#include <algorithm>

namespace Korvane::Selvo {

std::string WebForm::Get(std::string_view name) const {
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const Field& f) { return f.first == name; });
    return it == fields_.end() ? std::string() : it->second;
}

std::string WebForm::Encode() const {
    std::string body;
    for (const auto& [name, value] : fields_) {
        // Every field adds at least '=', so body is non-empty from the second field on, even when
        // the first name is empty.
        if (!body.empty()) body += '&';
        body += Escape(name);
        body += '=';
        body += Escape(value);
    }
    return body;
}

std::string WebForm::Escape(std::string_view text) {
    // curl takes length 0 to mean "measure with strlen", which a string_view cannot support.
    if (text.empty()) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string WebForm::Unescape(std::string_view text) {
    std::string plus(text);
    // Must come before percent-decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a
    // b+c".
    std::replace(plus.begin(), plus.end(), '+', ' ');
    if (plus.empty()) return {};
    int length = 0;
    char* raw = curl_easy_unescape(nullptr, plus.data(), static_cast<int>(plus.size()), &length);
    if (!raw) return {};
    // The explicit length keeps decoded zero bytes.
    std::string out(raw, static_cast<size_t>(length));
    curl_free(raw);
    return out;
}

WebForm WebForm::Parse(std::string_view encoded) {
    WebForm form;
    size_t pos = 0;
    // Empty parts are skipped and only the first '=' splits: "a=b=c&&d" gives ("a", "b=c") and
    // ("d", "").
    while (pos <= encoded.size()) {
        size_t end = encoded.find('&', pos);
        if (end == std::string_view::npos) end = encoded.size();
        std::string_view part = encoded.substr(pos, end - pos);
        if (!part.empty()) {
            size_t eq = part.find('=');
            if (eq == std::string_view::npos) {
                form.AddField(Unescape(part), "");
            } else {
                form.AddField(Unescape(part.substr(0, eq)), Unescape(part.substr(eq + 1)));
            }
        }
        pos = end + 1;
    }
    return form;
}

}  // namespace Korvane::Selvo
