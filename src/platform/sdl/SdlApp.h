#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace platform::sdl {

// The windowed game's frame loop: a portrait, phone-shaped, resizable SDL2
// window; mouse, touch and keys fed into the engine; the engine stepped with the
// real time that passed; then the scene drawn. Focus loss and minimising reach
// the game as the application's focus and pause.
class SdlApp {
  public:
    struct Options {
        std::string title = "Cryptsum";
        int width = 450;  // logical pixels; a 9:16 phone shape
        int height = 800;
        int maxFrames = 0;  // 0 = until the window closes or the game quits
        // When set, the last frame drawn is saved here as a PNG file.
        std::string screenshotPath;
    };

    SdlApp();
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens the window; false (with the reason in the log) when no display or
    // video driver is available.
    bool Open(const Options& options);

    // Runs frames until the window closes or the engine asks to quit. Returns
    // the process exit code.
    int Run(engine::Engine& engine);

    // The renderer drawing the open window (accelerated, or a software
    // renderer over the window's pixels), or null when no window is open.
    static SDL_Renderer* CurrentRenderer();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
