/*
 * Blends colours and reads them from text. Parse takes a leading # as hexadecimal and looks up
 * anything else as a name, ignoring case; whatever it cannot read, including empty text, gives no
 * colour.
 */
#include "engine/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::Lerp(const Color& from, const Color& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        std::string_view hex = text.substr(1);
        std::array<int, 8> digits{};
        // Checked before the loop, which keeps the index within the eight digits.
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        for (size_t i = 0; i < hex.size(); ++i) {
            digits[i] = HexDigit(hex[i]);
            if (digits[i] < 0) return std::nullopt;
        }
        if (hex.size() == 3) {
            // One digit over 15 equals that digit doubled over 255: 8 / 15 and 0x88 / 255 are both
            // about 0.533.
            return Color(digits[0] / 15.0f, digits[1] / 15.0f, digits[2] / 15.0f, 1.0f);
        }
        // Joins two digits into one component: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about
        // 0.502.
        auto byte = [&](size_t i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f; };
        return Color(byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f);
    }
    static const std::array<std::pair<std::string_view, Color>, 14> kNames{{
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"clear", {0, 0, 0, 0}},
    }};
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, colour] : kNames) {
        if (lower == name) return colour;
    }
    return std::nullopt;
}

}  // namespace engine
