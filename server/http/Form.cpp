/*
 * Splits URL-encoded text into name and value pairs and turns its escapes back into bytes.
 */
#include "server/http/Form.h"

namespace Korvane::Cryptsum::Server {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Form::Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound keeps both digits inside the text; a cut-off "%2" at the end is copied
        // unchanged.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

void Form::Parse(std::string_view text, std::multimap<std::string, std::string>& params) {
    std::size_t pos = 0;
    // Each step moves past an '&', so pos ends at size + 1, and empty text makes one pass that
    // adds nothing.
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(pos, end - pos);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Decoding comes after the split, so an encoded %26 or %3D stays part of its text:
            // "a=1%262" gives a the value "1&2".
            std::string name = Decode(pair.substr(0, eq));
            std::string value =
                eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
            if (!name.empty()) params.emplace(std::move(name), std::move(value));
        }
        pos = end + 1;
    }
}

}  // namespace Korvane::Cryptsum::Server
