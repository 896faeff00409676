/*
 * Turns sprite names into a shape kind with a size, and shape kinds into convex point lists. A
 * name is parsed on its first request and then kept in a map; a caller scales the size to pixels
 * before asking for an outline of a given width and height.
 */
#include "platform/sdl/SpriteShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/gtc/constants.hpp>

namespace platform::sdl {

using glm::vec2;

Shape ParseSprite(std::string_view sprite) {
    Shape s;
    if (sprite == "circle") sprite = "ui/circle";
    if (sprite == "finger") sprite = "ui/finger";
    auto Value = [&](std::string_view prefix, float fallback) {
        // With "ui/rounded:12" the colon stands at index 10 and the "12" behind it is the value. A
        // missing, unreadable, zero or negative number gives the fallback.
        if (sprite.size() > prefix.size() + 1 && sprite[prefix.size()] == ':') {
            const std::string number(sprite.substr(prefix.size() + 1));
            const float v = std::strtof(number.c_str(), nullptr);
            return v > 0.0f ? v : fallback;
        }
        return fallback;
    };
    auto Starts = [&](std::string_view prefix) {
        // The prefix must be followed by a colon or the end, so "ui/ringlet" does not count as
        // "ui/ring".
        return sprite.substr(0, prefix.size()) == prefix &&
               (sprite.size() == prefix.size() || sprite[prefix.size()] == ':');
    };
    if (Starts("ui/rounded") || Starts("ui/panel") || Starts("ui/button")) {
        s.kind = ShapeKind::Rounded;
        const std::string_view prefix = Starts("ui/rounded") ? "ui/rounded"
                                        : Starts("ui/panel") ? "ui/panel"
                                                             : "ui/button";
        s.size = Value(prefix, 24.0f);
    } else if (Starts("ui/pill")) {
        s.kind = ShapeKind::Pill;
    } else if (Starts("ui/circle")) {
        s.kind = ShapeKind::Circle;
    } else if (Starts("ui/finger")) {
        s.kind = ShapeKind::Finger;
    } else if (Starts("ui/check")) {
        s.kind = ShapeKind::Check;
    } else if (Starts("ui/vignette")) {
        s.kind = ShapeKind::Vignette;
    } else if (Starts("ui/ring")) {
        s.kind = ShapeKind::Ring;
        s.size = Value("ui/ring", 8.0f);
    }
    return s;
}

void Outline(ShapeKind kind, float w, float h, float radius, std::vector<vec2>& out) {
    out.clear();
    if (kind == ShapeKind::Rect || w <= 0.0f || h <= 0.0f) {
        out.assign({{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    if (kind == ShapeKind::Circle || kind == ShapeKind::Ring) {
        constexpr int kSegments = 48;
        for (int i = 0; i < kSegments; ++i) {
            // Steps of 7.5 degrees; point 48 is left out because it would repeat point 0.
            const float a = glm::two_pi<float>() * float(i) / kSegments;
            out.push_back({w * 0.5f + std::cos(a) * w * 0.5f, h * 0.5f + std::sin(a) * h * 0.5f});
        }
        return;
    }
    const float r =
        kind == ShapeKind::Pill ? std::min(w, h) * 0.5f : std::min({radius, w * 0.5f, h * 0.5f});
    // Too small a radius to show, so four corners are enough.
    if (r <= 0.5f) {
        out.assign({{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    // A radius of 24 gives 8 steps, so 9 points a corner and 36 in all.
    const int steps = std::clamp(int(r / 3.0f), 3, 10);
    const vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    const float starts[4] = {-glm::half_pi<float>(), 0.0f, glm::half_pi<float>(), glm::pi<float>()};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= steps; ++i) {
            const float a = starts[c] + glm::half_pi<float>() * float(i) / float(steps);
            out.push_back(centres[c] + vec2(std::cos(a), std::sin(a)) * r);
        }
    }
}

const Shape& SpriteShapes::Get(const std::string& sprite) {
    auto it = shapes_.find(sprite);
    if (it == shapes_.end()) {
        ++parses_;
        // Map nodes stay in place when the table grows, so references handed out earlier remain
        // valid.
        it = shapes_.emplace(sprite, ParseSprite(sprite)).first;
    }
    return it->second;
}

}  // namespace platform::sdl
