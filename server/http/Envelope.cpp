#include "server/http/Envelope.h"

#include <string_view>

#include "server/security/Secrets.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Standard alphabet, padded. Answers are mostly public data (boards, events)
// and a list of 100 rows is about 25 KB: a table encoder takes a tenth of the
// time of the constant-time one, which stays for answers holding a secret.
std::string FastBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    char* o = out.data();
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const unsigned v = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

}  // namespace

std::string Envelope::Json(const TaskResult& result) {
    nlohmann::ordered_json body = {
        {"Success", result.success}, {"Message", result.message}, {"Error", result.error}};
    if (result.payloadText.empty() && !result.payload.is_null()) body["Payload"] = result.payload;
    // Stored texts are not all checked for UTF-8 (analytics values, record
    // data); bad bytes are replaced rather than failing the answer.
    std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!result.payloadText.empty()) {
        // The object's closing brace gives way to the written payload.
        text.pop_back();
        text.reserve(text.size() + result.payloadText.size() + 12);
        text += ",\"Payload\":";
        text += result.payloadText;
        text += '}';
    }
    return text;
}

std::string Envelope::Encode(const TaskResult& result) {
    const std::string json = Json(result);
    return result.secret ? Secrets::Base64Encode(json) : FastBase64(json);
}

}  // namespace Korvane::Cryptsum::Server
