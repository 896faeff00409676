/*
 * Turns the current scene into a recorded draw list and plays that list onto an SDL renderer, in
 * full or only where it differs from the frame before. Each frame is recorded into current_,
 * drawn, then swapped into previous_, which the next frame is compared with. For targets that lose
 * their pixels, a texture carries the picture between frames, and replacing that texture also
 * discards previous_ so that both start from nothing.
 */
#include "platform/sdl/SceneRenderer.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include "engine/Camera.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sdl/WorldRenderer.h"

namespace platform::sdl {

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      fonts_(std::make_unique<FontLibrary>(renderer)),
      world_(std::make_unique<WorldRenderer>(renderer)),
      ui_(std::make_unique<UiRenderer>(renderer, *fonts_)) {}

// The texture belongs to renderer_, so this must run before the SDL renderer is destroyed. The
// interface drawer was given a reference to the font library, so it goes before fonts_.
SceneRenderer::~SceneRenderer() {
    if (picture_) SDL_DestroyTexture(picture_);
    ui_.reset();
    world_.reset();
    fonts_.reset();
}

void SceneRenderer::InstallTextMeasurer() {
    ui_->InstallMeasurer();
}

void SceneRenderer::Record(int outputWidth, int outputHeight) {
    current_.Begin(outputWidth, outputHeight);
    engine::Color clear{0.04f, 0.04f, 0.06f, 1.0f};
    engine::Camera* camera = engine::Camera::main();
    if (camera) clear = camera->backgroundColor();
    // The casts truncate: without a camera, 0.04 * 255 = 10.2 gives 10 and 0.06 * 255 = 15.3 gives
    // 15. Alpha is fixed at 255 whatever the camera's colour holds.
    current_.Clear(
        SDL_Color{Uint8(clear.r * 255), Uint8(clear.g * 255), Uint8(clear.b * 255), 255});
    if (camera) world_->Record(outputWidth, outputHeight, current_, camera);
    ui_->Record(outputWidth, outputHeight, current_);
}

void SceneRenderer::Draw(int outputWidth, int outputHeight) {
    Record(outputWidth, outputHeight);
    areas_.assign(1, SDL_Rect{0, 0, outputWidth, outputHeight});
    current_.Draw(renderer_, areas_.front());
    previous_.Swap(current_);
}

SDL_Rect SceneRenderer::DrawChanges(int outputWidth, int outputHeight, Target target) {
    // A target that does not keep its pixels draws into a texture that does,
    // only where the picture changed, and the texture is copied: one layer of
    // pixels a frame (or only the changed areas of it) instead of every layer
    // of the picture.
    const bool copied = target != Target::Kept && KeepPicture(outputWidth, outputHeight);
    // KeepPicture has to come before the comparison below, since a new texture empties previous_
    // and so makes the damage cover the whole frame.
    Record(outputWidth, outputHeight);
    const SDL_Rect damage = current_.Damage(previous_);
    const SDL_Rect all{0, 0, outputWidth, outputHeight};
    areas_ = current_.damageAreas();
    const bool changed = damage.w > 0 && damage.h > 0;
    if (copied) {
        if (changed) {
            SDL_SetRenderTarget(renderer_, picture_);
            current_.Draw(renderer_, areas_);
            // Back to the default target before copying, as the texture cannot be both source and
            // destination.
            SDL_SetRenderTarget(renderer_, nullptr);
            if (target == Target::CopiedChanges) {
                for (const SDL_Rect& area : areas_)
                    SDL_RenderCopy(renderer_, picture_, &area, &area);
            } else {
                SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
                areas_.assign(1, all);
            }
        }
    } else {
        // With no texture to fall back on, any change means redrawing the whole target, because
        // its old pixels cannot be relied on.
        if (target != Target::Kept && changed) areas_.assign(1, all);
        current_.Draw(renderer_, areas_);
    }
    previous_.Swap(current_);
    // This is the changed rectangle even when areas_ was widened to the whole target.
    return damage;
}

bool SceneRenderer::KeepPicture(int width, int height) {
    if (picture_ && pictureWidth_ == width && pictureHeight_ == height) return true;
    if (picture_) SDL_DestroyTexture(picture_);
    // Cleared at once so that the early returns below leave no dangling pointer for the destructor
    // or the next call.
    picture_ = nullptr;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE) ||
        width <= 0 || height <= 0)
        return false;
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 width, height);
    if (!picture_) return false;
    // Copied one to one, its alpha (touched by blending into it) ignored.
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    pictureWidth_ = width;
    pictureHeight_ = height;
    Invalidate();  // a new texture holds nothing yet
    return true;
}

double SceneRenderer::secondsUntilChange() const {
    return ui_->secondsUntilChange();
}

bool SceneRenderer::SaveScreenshot(const std::string& path, int outputWidth, int outputHeight) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    // The PNG is written only if the pixels were read.
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels,
                                   surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (ok) {
        spdlog::info("screenshot saved to {}", path);
    } else {
        spdlog::error("cannot save the screenshot {}: {}", path, SDL_GetError());
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace platform::sdl
