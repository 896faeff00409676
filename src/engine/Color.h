#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Linear RGBA colour, components 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }

    // t is clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t);
    // "#rgb", "#rrggbb", "#rrggbbaa" or a colour name; none when unreadable.
    static std::optional<Color> Parse(std::string_view text);

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
