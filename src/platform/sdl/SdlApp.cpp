#include "platform/sdl/SdlApp.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SceneRenderer.h"

namespace platform::sdl {

struct SdlApp::Impl {
    Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    int outputWidth = 0;
    int outputHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    bool minimised = false;
    const engine::InputField* focusedInput = nullptr;

    ~Impl() {
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void UpdateSizes(engine::Engine& engine) {
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        engine.setScreenSize({static_cast<float>(outputWidth), static_cast<float>(outputHeight)});
    }

    // Window coordinates (origin top-left) to engine screen pixels (origin
    // bottom-left, output resolution).
    glm::vec2 FromWindow(float x, float y) const {
        const float sx = windowWidth > 0 ? float(outputWidth) / float(windowWidth) : 1.0f;
        const float sy = windowHeight > 0 ? float(outputHeight) / float(windowHeight) : 1.0f;
        return {x * sx, float(outputHeight) - y * sy};
    }

    void Pointer(engine::Engine& engine, engine::PointerEvent::Kind kind, glm::vec2 p, int id) {
        engine.QueuePointerEvent(engine::PointerEvent{kind, p, id});
    }

    // Returns false when the window was closed.
    bool PumpEvents(engine::Engine& engine) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            UpdateSizes(engine);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            engine.SetApplicationFocus(true);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            engine.SetApplicationFocus(false);
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            minimised = true;
                            engine.SetApplicationPaused(true);
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            if (minimised) {
                                minimised = false;
                                engine.SetApplicationPaused(false);
                            }
                            UpdateSizes(engine);
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                        break;
                    Pointer(engine,
                            e.type == SDL_MOUSEBUTTONDOWN ? engine::PointerEvent::Kind::Down
                                                          : engine::PointerEvent::Kind::Up,
                            FromWindow(float(e.button.x), float(e.button.y)), 0);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    Pointer(engine, engine::PointerEvent::Kind::Move,
                            FromWindow(float(e.motion.x), float(e.motion.y)), 0);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    const glm::vec2 p{e.tfinger.x * float(outputWidth),
                                      float(outputHeight) - e.tfinger.y * float(outputHeight)};
                    const auto kind = e.type == SDL_FINGERDOWN ? engine::PointerEvent::Kind::Down
                                      : e.type == SDL_FINGERUP ? engine::PointerEvent::Kind::Up
                                                               : engine::PointerEvent::Kind::Move;
                    // Touches get ids above the mouse's 0.
                    Pointer(engine, kind, p, 1 + static_cast<int>(e.tfinger.fingerId % 1000));
                    break;
                }
                case SDL_KEYDOWN:
                    if (!e.key.repeat) {
                        const auto key = MapKey(e.key.keysym.sym);
                        if (key != engine::KeyCode::None) engine.input().QueueKeyDown(key);
                    }
                    break;
                case SDL_KEYUP: {
                    const auto key = MapKey(e.key.keysym.sym);
                    if (key != engine::KeyCode::None) engine.input().QueueKeyUp(key);
                    break;
                }
                case SDL_TEXTINPUT:
                    engine.input().QueueText(e.text.text);
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    // Places the system's text entry (composition window, on-screen keyboard)
    // over the text input being edited.
    void TrackTextInput() {
        engine::InputField* field = engine::InputField::focusedField();
        const engine::RectTransform* rect =
            field ? dynamic_cast<const engine::RectTransform*>(field->transform()) : nullptr;
        if (!rect) {
            focusedInput = nullptr;
            return;
        }
        if (focusedInput == field) return;
        focusedInput = field;
        const engine::Rect r = rect->screenRect();
        const float sx = outputWidth > 0 ? float(windowWidth) / float(outputWidth) : 1.0f;
        const float sy = outputHeight > 0 ? float(windowHeight) / float(outputHeight) : 1.0f;
        SDL_Rect area{int(r.xMin() * sx), int((float(outputHeight) - r.yMax()) * sy),
                      int(r.width * sx), int(r.height * sy)};
        SDL_SetTextInputRect(&area);
    }

    void Render(bool keepForScreenshot) {
        scene->Draw(outputWidth, outputHeight);
        if (keepForScreenshot)
            scene->SaveScreenshot(options.screenshotPath, outputWidth, outputHeight);
        SDL_RenderPresent(renderer);
    }
};

SdlApp::SdlApp() : impl_(std::make_unique<Impl>()) {}
SdlApp::~SdlApp() = default;

bool SdlApp::Open(const Options& options) {
    impl_->options = options;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        spdlog::error("cannot open a window: {}", SDL_GetError());
        return false;
    }
    impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        spdlog::error("cannot create the window: {}", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(impl_->window, 270, 480);
    impl_->renderer =
        SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl_->renderer) {
        spdlog::warn("no accelerated renderer ({}); drawing in software", SDL_GetError());
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl_->renderer) {
        spdlog::error("cannot create a renderer: {}", SDL_GetError());
        return false;
    }
    impl_->scene = std::make_unique<SceneRenderer>(impl_->renderer);
    impl_->scene->InstallTextMeasurer();
    SDL_StartTextInput();
    return true;
}

int SdlApp::Run(engine::Engine& engine) {
    Impl& s = *impl_;
    s.UpdateSizes(engine);
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    int frames = 0;
    while (!engine.quitRequested()) {
        if (!s.PumpEvents(engine)) break;
        if (s.minimised) {
            // Nothing to show; wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last) / frequency;
        last = now;
        engine.Step(dt);
        s.TrackTextInput();
        const bool last = s.options.maxFrames > 0 && ++frames >= s.options.maxFrames;
        s.Render(last && !s.options.screenshotPath.empty());
        if (last) break;
        // Without vsync, keep to about 60 frames a second.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
    return 0;
}

}  // namespace platform::sdl
