#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/Rect.h"

namespace engine {
class Canvas;
class InputField;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace platform::sdl {

class FontLibrary;

// Draws the loaded scenes' interface canvases over the world: images as shapes
// (plain, rounded, pill, circle, ring; see docs/RENDERING.md for the sprite
// names) with their colour and fill (horizontal, vertical and radial fills as
// real sectors), rich text laid out with word wrap, sizes, bold, italic,
// colours, superscript and links, rectangle masks, pressed buttons and the
// caret of a focused text input. It only reads the scene, except that it
// writes each text's link regions back after laying it out. Text layouts are
// cached per text until its content, size or rectangle changes, and the vertex
// buffers are kept, so steady play allocates nothing.
class UiRenderer {
  public:
    UiRenderer(SDL_Renderer* renderer, FontLibrary& fonts);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws every canvas in its order into a target of the given pixel size.
    void Draw(int outputWidth, int outputHeight);

    // Installs the text measurer the engine's layouts use (until destroyed).
    void InstallMeasurer();

  private:
    // One laid-out piece of text: a stretch of one style on one line, in
    // pixels relative to the text's box (x from the left, y down from the top
    // of the box to the top of the piece).
    struct Piece {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        engine::Color color;
        bool ownColor = false;  // colour from markup (else the text's colour)
        float x = 0.0f, y = 0.0f;
        int width = 0, height = 0;
        int link = -1;
        int line = 0;
        float raise = 0.0f;   // pixels above the baseline (superscript)
        bool script = false;  // superscript or subscript: not in the line's metrics
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // the same, to blend in directly
    };
    struct Layout {
        std::string source;
        float boxWidth = 0.0f, boxHeight = 0.0f;
        float scale = 0.0f;
        float fontSize = 0.0f;
        int alignment = 0;
        bool wrap = true;
        bool autoSize = false;
        float lineSpacing = 1.0f;
        uint64_t evictions = ~0ull;
        std::vector<Piece> pieces;
        float width = 0.0f, height = 0.0f;  // of the laid-out block, pixels
        float caretX = 0.0f, caretY = 0.0f, caretHeight = 0.0f;
        uint64_t lastFrame = 0;
    };

    struct Measured {
        std::string source;
        float fontSize = -1.0f, maxWidth = 0.0f, lineSpacing = 0.0f;
        int style = -1;
        glm::vec2 size{0.0f};
        uint64_t lastFrame = 0;
    };

    void DrawObject(engine::GameObject& object, const engine::Canvas& canvas);
    void DrawImage(const engine::Image& image, const engine::GameObject& object);
    void DrawText(engine::Text& text, const engine::Canvas& canvas);
    // Lays out `text` at `scale` pixels per canvas unit within maxWidth pixels
    // (<= 0: unbounded) into `out`.
    void LayOut(const engine::Text& text, float scale, float fontSize, float maxWidth, Layout& out);

    // Fills the convex polygon poly_ (screen pixels, y down) with one colour.
    void FillPolygon(const engine::Color& color);
    void PushClip(const engine::Rect& screenRect);
    void PopClip();
    SDL_FPoint ToSdl(const glm::vec2& p) const { return {p.x, float(outputHeight_) - p.y}; }

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    bool measurerInstalled_ = false;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    uint64_t frame_ = 0;
    engine::InputField* focusedField_ = nullptr;  // this frame's
    std::vector<SDL_FPoint> points_;
    std::vector<SDL_FRect> rows_;
    std::vector<engine::Canvas*> canvases_;
    std::vector<glm::vec2> poly_, scratch_, shape_, outline_;
    std::vector<SDL_Rect> clips_;
    std::unordered_map<uint64_t, Layout> layouts_;
    Layout measureLayout_;
    std::unordered_map<uint64_t, Measured> measured_;
};

}  // namespace platform::sdl
