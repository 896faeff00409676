#pragma once

#include <optional>
#include <string_view>

#include <glm/vec4.hpp>

namespace engine {

// A linear RGBA colour with components 0..1 (values outside are kept; the
// renderer clamps). A plain value type used by materials, lights, fog,
// interface graphics, rich text and tweens alike. Default-constructed it is
// transparent black.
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
    static constexpr Color yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    // Component-wise; t is clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t);
    // "#rgb", "#rrggbb", "#rrggbbaa" or a colour name ("red", "white", "black",
    // "blue", "green", "lime", "yellow", "orange", "purple", "grey"/"gray",
    // "cyan", "magenta", "clear"); none when unreadable.
    static std::optional<Color> Parse(std::string_view text);

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(const Color& x, float k) {
        return {x.r * k, x.g * k, x.b * k, x.a * k};
    }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
