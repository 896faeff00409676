#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace platform::sdl {

class FontLibrary;
class UiRenderer;
class WorldRenderer;

// One frame of the game's picture on any SDL renderer (a window's, or a
// software renderer over a surface in tests and tools): the camera's
// background, the world through the main camera, then the interface canvases.
// Owns the font cache and both drawers; lives as long as the SDL renderer.
class SceneRenderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Installs the text measurer the engine's layouts use (real glyph sizes).
    void InstallTextMeasurer();

    // Draws the current scene into the renderer's target of the given size.
    void Draw(int outputWidth, int outputHeight);

    // Saves what the renderer's target holds as a PNG; false on failure.
    bool SaveScreenshot(const std::string& path, int outputWidth, int outputHeight);

    FontLibrary& fonts() { return *fonts_; }
    WorldRenderer& world() { return *world_; }
    UiRenderer& ui() { return *ui_; }

  private:
    SDL_Renderer* renderer_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace platform::sdl
