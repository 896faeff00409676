#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/DrawList.h"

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

    // How DrawChanges reaches its target.
    enum class Target {
        // The target keeps its pixels (a window's surface): the changes are
        // drawn straight into it.
        Kept,
        // The target does not keep its pixels (an accelerated back buffer):
        // the changes are drawn into a texture kept from frame to frame,
        // which is copied to the target whole (the frame is drawn whole
        // where the renderer has no target textures).
        CopiedWhole,
        // The target still holds the last frame copied to it (a back buffer
        // found to keep its pixels across presents): as CopiedWhole, but
        // only the changed areas are copied. Needs target textures.
        CopiedChanges,
    };

    // Draws the current scene over the previous frame this renderer drew into
    // the same target, only where the two can differ (see DrawList), and
    // returns that rectangle (empty: the picture did not change, nothing was
    // drawn). The result is exactly what Draw gives. The target must still
    // hold the last frame drawn; after anything else touched it, call
    // Invalidate.
    SDL_Rect DrawChanges(int outputWidth, int outputHeight, Target target = Target::Kept);
    // The disjoint rectangles the last DrawChanges drew (within its
    // rectangle; the whole target when it copied the frame whole): all a
    // window showing the target needs to update.
    const std::vector<SDL_Rect>& drawnAreas() const { return areas_; }
    // Seconds from the last frame drawn until its picture changes on its own
    // with nothing else changing (a caret blinking); infinity when never.
    double secondsUntilChange() const;
    // Forgets the previous frame: the next DrawChanges draws everything.
    void Invalidate() { previous_.Begin(0, 0); }

    // Saves what the renderer's target holds as a PNG; false on failure.
    bool SaveScreenshot(const std::string& path, int outputWidth, int outputHeight);

    FontLibrary& fonts() { return *fonts_; }
    WorldRenderer& world() { return *world_; }
    UiRenderer& ui() { return *ui_; }

  private:
    // Records the frame into current_.
    void Record(int outputWidth, int outputHeight);
    // Makes picture_ a target texture of the given size (false when the
    // renderer has none): what DrawChanges draws into for a target that does
    // not keep its pixels.
    bool KeepPicture(int width, int height);

    SDL_Renderer* renderer_;
    DrawList current_, previous_;
    std::vector<SDL_Rect> areas_;
    SDL_Texture* picture_ = nullptr;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace platform::sdl
