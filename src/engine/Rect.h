#pragma once

#include <glm/vec2.hpp>

namespace engine {

// An axis-aligned rectangle: position of its lower-left corner and its size.
// y grows upward, like screen and canvas coordinates throughout the engine.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float left, float bottom, float w, float h)
        : x(left), y(bottom), width(w), height(h) {}

    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr glm::vec2 min() const { return {x, y}; }
    constexpr glm::vec2 max() const { return {x + width, y + height}; }
    constexpr glm::vec2 size() const { return {width, height}; }
    constexpr glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Edges included, so a point on the border is inside.
    constexpr bool Contains(const glm::vec2& p) const {
        return p.x >= xMin() && p.x <= xMax() && p.y >= yMin() && p.y <= yMax();
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
