#pragma once

#include <glm/vec2.hpp>

namespace engine {

// One pointer (touch or mouse) event as the platform reports it. Positions are
// screen pixels with the origin at the bottom-left corner and y growing upward.
// The mouse is pointer 0; touches have ids from 1 up.
struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Down;
    glm::vec2 position{0.0f, 0.0f};
    int pointerId = 0;
    // Set by the engine when the event becomes this frame's input: true for the
    // mouse and for the first finger down (while it stays down), false for every
    // other finger. Game code that acts on one pointer at a time reads this
    // instead of a pointer id, so that a mouse and a touch screen play alike.
    bool primary = true;

    static constexpr int kMouse = 0;
};

}  // namespace engine
