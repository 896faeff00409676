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

// A text as a JSON string: printable ASCII as it is, anything else through
// the JSON library, bad UTF-8 replaced.
void AppendJsonString(std::string& out, const std::string& text) {
    bool plain = true;
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    }
    if (!plain) {
        out += nlohmann::ordered_json(text).dump(-1, ' ', false,
                                                 nlohmann::ordered_json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

}  // namespace

std::string Envelope::Json(const TaskResult& result) {
    // Written by hand, as the JSON library would write the object
    // {Success, Message, Error, Payload}: most answers are short and the tree
    // and its text cost more than the rest of the answer.
    std::string text;
    text.reserve(64 + result.message.size() + result.error.size() + result.payloadText.size());
    text += result.success ? "{\"Success\":true,\"Message\":" : "{\"Success\":false,\"Message\":";
    AppendJsonString(text, result.message);
    text += ",\"Error\":";
    AppendJsonString(text, result.error);
    if (!result.payloadText.empty()) {
        text += ",\"Payload\":";
        text += result.payloadText;
    } else if (!result.payload.is_null()) {
        // Stored texts are not all checked for UTF-8 (analytics values, record
        // data); bad bytes are replaced rather than failing the answer.
        text += ",\"Payload\":";
        text +=
            result.payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    text += '}';
    return text;
}

std::string Envelope::Encode(const TaskResult& result) {
    const std::string json = Json(result);
    return result.secret ? Secrets::Base64Encode(json) : FastBase64(json);
}

}  // namespace Korvane::Cryptsum::Server
