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
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SpriteShape.h"

namespace engine {
class Canvas;
class InputField;
class GameObject;
class Image;
class RectTransform;
class Selectable;
class Text;
struct TextRun;
}  // namespace engine

namespace platform::sdl {

class FontLibrary;

// Draws the loaded scenes' interface canvases over the world: images as shapes
// (plain, rounded, pill, circle, ring; see docs/RENDERING.md for the sprite
// names, each parsed once, and the images' declared roles) with their colour
// and fill (horizontal, vertical and radial fills as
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
    // The same, recorded into `out` (after what it holds) instead of drawn.
    void Record(int outputWidth, int outputHeight, DrawList& out);

    // Installs the text measurer the engine's layouts use (until destroyed).
    void InstallMeasurer();

    // Seconds from the last frame recorded until its picture changes on its
    // own (the caret's next blink); infinity when never.
    double secondsUntilChange() const { return untilChange_; }

    // How many sprite names have been parsed into shapes (for tests).
    size_t spriteParses() const { return sprites_.parses(); }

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
        uint64_t content = 0;           // what the image shows, for DrawList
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

    // Where an image lands on screen: its corners (bottom-left, top-left,
    // top-right, bottom-right, in pixels with y up), its axes, its size and
    // pixels per canvas unit.
    struct ImageFrame {
        std::array<glm::vec2, 4> corners;
        glm::vec2 ux{1.0f, 0.0f}, uy{0.0f, 1.0f};
        float w = 0.0f, h = 0.0f, unit = 1.0f;
    };
    // Where a text's box lands on screen: its top-left corner, its axes, the
    // scale beyond the canvas's and whether (and by how many degrees) it is
    // turned.
    struct TextFrame {
        glm::vec2 topLeft{0.0f}, ux{1.0f, 0.0f}, uy{0.0f, 1.0f};
        float k = 1.0f;
        bool turned = false;
        double angle = 0.0;
    };
    // Where LayOut is in the text: the current line and the block so far.
    struct LineCursor {
        float scale = 1.0f, baseSize = 0.0f, maxWidth = 0.0f;
        bool wrap = false;
        float x = 0.0f, y = 0.0f, blockWidth = 0.0f;
        size_t lineStart = 0;
        int lineIndex = 0;
    };

    void DrawObject(engine::GameObject& object, const engine::Canvas& canvas);

    void DrawImage(const engine::Image& image, const engine::GameObject& object);
    // The shape an image is drawn in, by its role (and sprite).
    Shape ShapeOf(const engine::Image& image, const engine::GameObject& object, int depth = 0);
    // The image's colour, greyed on a disabled control it is the face of.
    static engine::Color ImageColour(const engine::Image& image, const engine::Selectable* control);
    // False when the image has no area on screen.
    static bool PlaceImage(const engine::RectTransform& rect, bool pressed, ImageFrame& frame);
    void FillUprightRect(const ImageFrame& frame, const engine::Color& color);
    // Fills a polygon given in the image's own pixel space, moved by offset,
    // with smooth edges unless `hard` (pieces that meet along shared edges,
    // which a smooth edge on either side would show as a seam).
    void Emit(const ImageFrame& frame, const std::vector<glm::vec2>& local,
              const engine::Color& color, glm::vec2 offset, bool hard = false);
    // Fills the part of a polygon a filled image shows.
    void EmitFilled(const engine::Image& image, const ImageFrame& frame,
                    const std::vector<glm::vec2>& base, const engine::Color& color);
    void DrawRing(const engine::Image& image, const ImageFrame& frame, float width, bool filled,
                  const engine::Color& color);
    void DrawCheck(const ImageFrame& frame, const engine::Color& color);
    void DrawFinger(const ImageFrame& frame, const engine::Color& color);
    // The colour at the frame's edges fading to clear over a band as deep as a
    // fifth of its shorter side, in pixel-wide steps (upright frames only).
    void DrawVignette(const ImageFrame& frame, const engine::Color& color);

    void DrawText(engine::Text& text, const engine::Canvas& canvas);
    bool LayoutIsCurrent(const Layout& layout, const engine::Text& text, float boxW, float boxH,
                         float base, int alignment) const;
    // Lays the text out again when it or its box changed.
    void RefreshLayout(const engine::Text& text, float base, float boxW, float boxH,
                       Layout& layout);
    // The font size a text that sizes itself takes in its box.
    float FitFontSize(const engine::Text& text, float base, float boxW, float boxH, Layout& layout);
    void AlignLayout(const engine::Text& text, float boxW, float boxH, Layout& layout);
    void WriteLinkRegions(engine::Text& text, const Layout& layout, const engine::Rect& own,
                          float base);
    TextFrame PlaceText(const engine::RectTransform& rect, float boxW) const;
    void DrawPieces(const engine::Text& text, const Layout& layout, const TextFrame& frame);
    void DrawPiece(const Piece& piece, const TextFrame& frame, SDL_Color color);
    void DrawCaret(const engine::Text& text, const Layout& layout, const TextFrame& frame,
                   float base);

    // Lays out `text` at `scale` pixels per canvas unit within maxWidth pixels
    // (<= 0: unbounded) into `out`.
    void LayOut(const engine::Text& text, float scale, float fontSize, float maxWidth, Layout& out);
    // Adds one run of one style to the lines, breaking them where they wrap.
    void AppendRun(const engine::Text& text, const engine::TextRun& run, LineCursor& at,
                   Layout& out);
    // The style a run's pieces take.
    Piece StyleOf(const engine::Text& text, const engine::TextRun& run, const LineCursor& at) const;
    // Places the pieces of the current line on a shared baseline and starts
    // the next line.
    void FinishLine(const engine::Text& text, LineCursor& at, Layout& out);

    // Fills the convex polygon poly_ (image space mapped to the screen) with
    // one colour, smooth-edged unless `hard`.
    void FillPolygon(const engine::Color& color, bool hard = false);
    void PushClip(const engine::Rect& screenRect);
    void PopClip();
    SDL_FPoint ToSdl(const glm::vec2& p) const { return {p.x, float(outputHeight_) - p.y}; }

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    DrawList* out_ = nullptr;  // what Record records into
    DrawList own_;             // Draw's
    double untilChange_ = 0.0;
    bool measurerInstalled_ = false;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    uint64_t frame_ = 0;
    engine::InputField* focusedField_ = nullptr;  // this frame's
    std::vector<SDL_FPoint> points_, holePoints_;
    std::vector<engine::Canvas*> canvases_;
    std::vector<glm::vec2> poly_, scratch_, shape_, outline_;
    std::vector<SDL_Rect> clips_;
    std::unordered_map<uint64_t, Layout> layouts_;
    Layout measureLayout_;
    std::unordered_map<uint64_t, Measured> measured_;
    SpriteShapes sprites_;
};

}  // namespace platform::sdl
