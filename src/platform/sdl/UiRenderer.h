#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/Rect.h"

namespace engine {
class Canvas;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace platform::sdl {

class FontLibrary;

// Draws the loaded scenes' interface canvases: plain and filled images as
// coloured quads, texts through the font library. It only reads the scene; no
// game rule lives here. Holds its vertex buffer between frames so that steady
// play allocates nothing.
class UiRenderer {
  public:
    UiRenderer(SDL_Renderer* renderer, FontLibrary& fonts);

    // Draws every canvas in its order. outputHeight is the window's height in
    // pixels (the engine's screen y grows upward, SDL's downward).
    void Draw(int outputWidth, int outputHeight);

    // Installs the text measurer the engine's layouts use.
    void InstallMeasurer();

  private:
    void DrawCanvas(engine::Canvas& canvas);
    void DrawObject(engine::GameObject& object, const engine::Canvas& canvas);
    void DrawImage(const engine::Image& image);
    void DrawText(const engine::Text& text, float scale);
    void Quad(const std::array<glm::vec2, 4>& corners, const engine::Color& color);
    SDL_FPoint ToSdl(const glm::vec2& p) const { return {p.x, float(outputHeight_) - p.y}; }

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace platform::sdl
