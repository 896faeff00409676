#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace platform::sdl {

// The outlines the interface draws images in.
enum class ShapeKind : uint8_t { Rect, Rounded, Pill, Circle, Ring, Finger, Check, Vignette };

// An image's shape: its kind and, for rounded shapes and rings, a size.
struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    float size = 0.0f;  // corner radius or ring width, canvas units
};

// Sprite names the interface draws procedurally: "ui/rounded[:radius]" (and
// "ui/panel", "ui/button" alike), "ui/pill", "ui/circle", "ui/ring[:width]",
// "ui/finger", "ui/check", "ui/rect", "ui/vignette" (the image's colour strongest
// at its edges, fading smoothly to clear a little way in); "circle" and "finger" without the
// prefix too. Anything else is a plain rectangle of the image's colour.
Shape ParseSprite(std::string_view sprite);

// The shapes of the sprites seen so far: each sprite name is parsed once, the
// first time an image shows it, and looked up afterwards.
class SpriteShapes {
  public:
    const Shape& Get(const std::string& sprite);
    // How many names were parsed (for tests and measurements).
    size_t parses() const { return parses_; }

  private:
    std::unordered_map<std::string, Shape> shapes_;
    size_t parses_ = 0;
};

// A convex outline of the shape in its own pixel space (0..w, 0..h, y up),
// counter-clockwise.
void Outline(ShapeKind kind, float w, float h, float radius, std::vector<glm::vec2>& out);

}  // namespace platform::sdl
