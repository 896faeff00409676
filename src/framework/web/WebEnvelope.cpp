/*
 * Turns a response body into an Outcome. Read picks the path by answer type: "data" keeps the
 * bytes, "xml" goes to the XML parser, and everything else is read as a JSON envelope,
 * Base64-decoded first unless it is "rawjson". Each path starts from an Outcome marked isNull and
 * clears that mark only once the body has proved readable. A readable envelope can therefore still
 * report failure through isSuccess and error.
 */
#include "framework/web/WebEnvelope.h"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/TextUtils.h"
#include "framework/web/LogMasking.h"

namespace Korvane::Selvo {

namespace {

constexpr const char* kRequestFailure = "Request Failure";

// A missing or null member reads as empty text; a value that is not a string gives its JSON text,
// so 5 becomes "5".
std::string TextOfMember(const nlohmann::ordered_json& envelope, const char* name) {
    auto it = envelope.find(name);
    if (it == envelope.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Accepts true, a non-zero number or the word "true" in any case. The string "1" is false, as are
// null and a missing member.
bool TruthOf(const nlohmann::ordered_json& envelope, const char* name) {
    auto it = envelope.find(name);
    if (it == envelope.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) {
        std::string text = it->get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text == "true";
    }
    return false;
}

void ReadXml(WebEnvelope::Outcome& out) {
    std::string text(engine::Trim(out.rawText));
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The byte order mark is three bytes long and is removed only when the text also mentions
    // "UTF-8".
    if (text.find("UTF-8") != std::string::npos && text.starts_with(kBom)) {
        text.erase(0, kBom.size());
        if (!text.starts_with('<')) text.insert(text.begin(), '<');
    }
    auto document = std::make_shared<pugi::xml_document>();
    // load_buffer parses its own copy, so the document stays valid after text is gone.
    if (!document->load_buffer(text.data(), text.size())) {
        out.response.error = kRequestFailure;
        return;
    }
    out.response.xml = std::move(document);
    out.response.isSuccess = true;
    out.isNull = false;
}

void ReadEnvelope(std::string_view returnType, WebEnvelope::Outcome& out) {
    WebResponse& response = out.response;
    if (returnType == "rawjson") {
        out.decodedText = out.rawText;
    } else if (auto decoded = WebEnvelope::DecodeBase64(out.rawText)) {
        out.decodedText = std::move(*decoded);
    } else {
        spdlog::warn("Response is not Base64");
        response.error = kRequestFailure;
        return;
    }
    // Parsing with exceptions off yields a discarded value on bad input, which the next check
    // catches together with arrays and bare values.
    nlohmann::ordered_json envelope =
        nlohmann::ordered_json::parse(out.decodedText, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object()) {
        spdlog::warn("Response is not a JSON object");
        response.error = kRequestFailure;
        return;
    }
    // MaskBody works on a copy, so the envelope read below keeps its real values.
    spdlog::info("{}", LogMasking::MaskBody(envelope).dump());
    out.isNull = false;

    response.message = TextOfMember(envelope, "Message");
    response.isSuccess = TruthOf(envelope, "Success");
    const std::string error = TextOfMember(envelope, "Error");
    // A non-empty "Error" is kept even when "Success" is true, and "Message" then stays in place.
    if (!error.empty()) {
        response.error = error;
    } else if (!response.isSuccess) {
        // On failure without an "Error", the message moves over: {"Success":false,"Message":"Not
        // Authorized"} gives that text as error and an empty message. Exchange::IsSessionExpired
        // compares against this error.
        response.error = response.message;
        response.message.clear();
    }

    // The first member present wins, even when its value is null: with "Payload" null, "Result" is
    // not consulted.
    if (auto payload = envelope.find("Payload"); payload != envelope.end()) {
        response.json = *payload;
    } else if (auto result = envelope.find("Result"); result != envelope.end()) {
        response.json = *result;
    } else if (auto action = envelope.find("Action");
               action != envelope.end() && action->is_object()) {
        auto inner = action->find("Response");
        if (inner != action->end() && inner->is_object()) {
            auto innerResult = inner->find("Result");
            if (innerResult != inner->end()) response.json = *innerResult;
        }
    }
    // Resources stand in for missing data or join an object: a payload {"a":1} gains a "Resources"
    // member. Beside an array or a plain value they stay reachable only through jsonResponse.
    if (auto resources = envelope.find("Resources"); resources != envelope.end()) {
        if (response.json.is_null()) {
            response.json = *resources;
        } else if (response.json.is_object()) {
            response.json["Resources"] = *resources;
        }
    }
    // Moved last, because the lookups above still read from envelope.
    response.jsonResponse = std::move(envelope);
}

}  // namespace

WebEnvelope::Outcome WebEnvelope::Read(std::string_view returnType, const std::string& body) {
    Outcome out;
    if (returnType == "data") {
        out.rawData.assign(body.begin(), body.end());
        if (out.rawData.empty()) {
            out.response.error = kRequestFailure;
        } else {
            out.isNull = false;
            out.response.isSuccess = true;
            out.response.data = out.rawData;
        }
        return out;
    }
    out.rawText = body;
    if (out.rawText.empty()) {
        out.response.error = kRequestFailure;
        return out;
    }
    if (returnType == "xml") {
        ReadXml(out);
    } else {
        ReadEnvelope(returnType, out);
    }
    return out;
}

std::optional<std::string> WebEnvelope::DecodeBase64(std::string_view text) {
    if (sodium_init() < 0) return std::nullopt;
    // Four characters carry three bytes, and the extra three cover a remainder cut off by the
    // division: 10 characters give 2 * 3 + 3 = 9 bytes of room.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    // Line breaks are skipped. With no end pointer passed, sodium also fails on text it could not
    // read to the end, so trailing junk is not silently dropped.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), "\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string WebEnvelope::EncodeBase64(std::string_view bytes) {
    if (sodium_init() < 0) return {};
    // The length includes the terminating zero that sodium writes: one input byte gives 5, of
    // which 4 characters are kept.
    const size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(size, '\0');
    sodium_bin2base64(text.data(), size, reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(size - 1);  // the terminating zero
    return text;
}

}  // namespace Korvane::Selvo
