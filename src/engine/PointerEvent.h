#pragma once

#include <glm/vec2.hpp>

namespace engine {

// One pointer (touch or mouse) event as the platform reports it. Positions are
// screen pixels with the origin at the bottom-left corner and y growing upward.
struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Down;
    glm::vec2 position{0.0f, 0.0f};
    int pointerId = 0;
};

}  // namespace engine
