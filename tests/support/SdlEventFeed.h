#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>

#include "platform/sdl/InputEvents.h"
#include "support/SceneHarness.h"

namespace engine::testing {

// Hands every event waiting in SDL's queue to the engine as the window's loop
// does (the harness's screen standing for a window of the same size in
// pixels), then steps the frame that reads them. Tests push real SDL events
// (keys, fingers, the wheel) and call this, so the window's translation is
// under test too.
inline void DeliverSdlEvents(SceneHarness& harness) {
    const glm::vec2 size = harness.engine().screenSize();
    const platform::sdl::InputGeometry geometry{int(size.x), int(size.y), int(size.x), int(size.y)};
    SDL_Event read;
    while (SDL_PollEvent(&read)) platform::sdl::QueueInputEvent(read, harness.engine(), geometry);
    harness.StepFrames(1);
}

}  // namespace engine::testing
