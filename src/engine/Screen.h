#pragma once

namespace engine {

// Size of the screen (window or headless surface) in pixels, as the platform
// set it on the current engine.
class Screen {
  public:
    static int width();
    static int height();
};

}  // namespace engine
