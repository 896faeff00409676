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

SceneRenderer::~SceneRenderer() {
    ui_.reset();
    world_.reset();
    fonts_.reset();
}

void SceneRenderer::InstallTextMeasurer() {
    ui_->InstallMeasurer();
}

void SceneRenderer::Draw(int outputWidth, int outputHeight) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    engine::Color clear{0.04f, 0.04f, 0.06f, 1.0f};
    engine::Camera* camera = engine::Camera::main();
    if (camera) clear = camera->backgroundColor();
    SDL_SetRenderDrawColor(renderer_, Uint8(clear.r * 255), Uint8(clear.g * 255),
                           Uint8(clear.b * 255), 255);
    SDL_RenderClear(renderer_);
    if (camera) world_->Draw(outputWidth, outputHeight, camera);
    ui_->Draw(outputWidth, outputHeight);
}

bool SceneRenderer::SaveScreenshot(const std::string& path, int outputWidth, int outputHeight) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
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
