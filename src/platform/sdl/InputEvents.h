#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>

namespace engine {
class Engine;
}

namespace platform::sdl {

// The sizes input needs: the window's size in window coordinates (mouse
// positions) and the drawing's output size in pixels (the engine's screen).
struct InputGeometry {
    int windowWidth = 0;
    int windowHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;

    // Window coordinates (origin top-left) to engine screen pixels (origin
    // bottom-left, output resolution).
    glm::vec2 FromWindow(float x, float y) const;
    // A finger's normalised window position (0..1, origin top-left) to engine
    // screen pixels.
    glm::vec2 FromTouch(float x, float y) const;
};

// Queues one SDL input event (mouse button, motion or wheel, finger, key, typed text)
// on the engine as the next frame's input; false for events that are not input.
// The mouse is pointer 0 and each finger a pointer from 1 up; mouse events that
// SDL synthesises from touches are dropped, since the fingers already count.
bool QueueInputEvent(const SDL_Event& event, engine::Engine& engine, const InputGeometry& geometry);

}  // namespace platform::sdl
