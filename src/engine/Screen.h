#pragma once

namespace engine {

// Size of the screen (window or headless surface) in pixels, as the platform
// set it on the current engine, and whether the game asks to fill the display.
class Screen {
  public:
    static int width();
    static int height();

    // The game's request for the whole display (true) or a window (false). The
    // platform applies it between frames where it has a window; elsewhere it is
    // only a flag. Kept for the process (not per engine): tests set it back.
    static bool fullScreen();
    static void setFullScreen(bool on);

  private:
    static inline bool fullScreen_ = false;
};

}  // namespace engine
