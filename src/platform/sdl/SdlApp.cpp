#include "platform/sdl/SdlApp.h"

#include "engine/Application.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/RoutineScheduler.h"
#include "engine/Screen.h"
#include "engine/TweenManager.h"
#include "platform/sdl/DesktopShell.h"
#include "platform/sdl/InputEvents.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

namespace {

bool HasGpuRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// True when the OpenGL behind an accelerated SDL renderer is itself a
// software rasteriser (as under a virtual display): SDL's own software
// renderer drawing into the window's memory is then several times cheaper.
bool RendersGlInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return false;
    const auto* text = reinterpret_cast<const char*>(get(0x1F01 /* GL_RENDERER */));
    if (!text) return false;
    const std::string_view name(text);
    return name.find("llvmpipe") != name.npos || name.find("softpipe") != name.npos ||
           name.find("Software Rasterizer") != name.npos || name.find("swrast") != name.npos;
}

// The open window's app, for CurrentRenderer.
SdlApp* openApp = nullptr;

// The event that wakes the loop when the engine asks for a frame (from any
// thread); 0 until registered.
Uint32 wakeEvent = 0;

void PushWake() {
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
}

// How often a sleeping loop tests the conditions routines wait for (a reply
// polled from the network, a deadline): as often as frames would.
constexpr double kConditionPeek = 1.0 / 60.0;

}  // namespace

struct SdlApp::Impl {
    Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    // Drawing in software straight into the window's own pixels: the
    // renderer is a surface renderer over `frame`, the window's surface.
    bool software = false;
    SDL_Surface* frame = nullptr;
    int outputWidth = 0;
    int outputHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    bool minimised = false;
    bool fullScreen = false;  // as last applied to the window
    // The window lost its pixels (uncovered, resized): present it whole.
    bool exposed = true;
    // Whether an accelerated renderer's back buffer still holds the frame
    // after it was presented. A changed frame is drawn where it changed into
    // a texture kept from frame to frame; when the back buffer keeps its
    // pixels, only the changed areas of that texture are copied to it, else
    // the whole texture, a layer of pixels a frame that costs a software
    // rasteriser more than drawing the changes does. Found out over the first
    // presents (PresentAndProbe), and only where OpenGL draws in software: a
    // GPU's copy is cheap, and its buffers are swapped, not kept.
    enum class BackBuffer { Unknown, Kept, NotKept };
    BackBuffer backBuffer = BackBuffer::NotKept;
    int keptPresents = 0;  // presents that kept the frame so far
    std::vector<Uint32> beforePresent, afterPresent;
    const engine::InputField* focusedInput = nullptr;
    // The system browser and the clipboard as the share sheet, while the window is open.
    std::unique_ptr<DesktopShell> shell;

    ~Impl() {
        shell.reset();
        DropRenderer();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void DropRenderer() {
        scene.reset();
        if (renderer) {
            SetDirectTarget(renderer, nullptr);
            SDL_DestroyRenderer(renderer);
        }
        renderer = nullptr;
        frame = nullptr;
    }

    // (Re)builds the software renderer over the window's current surface,
    // which the window replaces whenever its size changes.
    bool OpenSoftwareRenderer() {
        DropRenderer();
        frame = SDL_GetWindowSurface(window);
        if (!frame) {
            spdlog::error("cannot get the window's pixels: {}", SDL_GetError());
            return false;
        }
        renderer = SDL_CreateSoftwareRenderer(frame);
        if (!renderer) {
            spdlog::error("cannot create a software renderer: {}", SDL_GetError());
            return false;
        }
        SetDirectTarget(renderer, frame);
        scene = std::make_unique<SceneRenderer>(renderer);
        scene->InstallTextMeasurer();
        return true;
    }

    // `forced`: keep it even when its OpenGL draws in software.
    bool OpenAcceleratedRenderer(bool forced) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            spdlog::info("no accelerated renderer ({})", SDL_GetError());
            return false;
        }
        const bool glInSoftware = RendersGlInSoftware(renderer);
        if (!forced && glInSoftware) {
            spdlog::info("OpenGL draws in software here; using the software renderer");
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            return false;
        }
        backBuffer = glInSoftware ? BackBuffer::Unknown : BackBuffer::NotKept;
        keptPresents = 0;
        scene = std::make_unique<SceneRenderer>(renderer);
        scene->InstallTextMeasurer();
        return true;
    }

    void UpdateSizes(engine::Engine& engine) {
        if (software) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            if (!frame || frame->w != w || frame->h != h) OpenSoftwareRenderer();
        }
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        engine.setScreenSize({static_cast<float>(outputWidth), static_cast<float>(outputHeight)});
    }

    InputGeometry Geometry() const {
        return {windowWidth, windowHeight, outputWidth, outputHeight};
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
                            exposed = true;
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                            exposed = true;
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
                case SDL_RENDER_TARGETS_RESET:
                    // The kept picture's texture lost its pixels: draw anew.
                    exposed = true;
                    break;
                default:
                    if (wakeEvent != 0 && e.type == wakeEvent) break;  // only to wake
                    QueueInputEvent(e, engine, Geometry());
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

    // How long the picture can stay as it is without input: until the next
    // routine's timer is due, the caret blinks or a frame asked for is due;
    // nothing while a tween runs or a routine waits for a frame (the
    // conditions routines wait for are tested meanwhile, see Sleep). A run
    // limited to a number of frames (tools, tests) keeps its frames coming at
    // least every kCountedIdle.
    double IdleSeconds(engine::Engine& engine) const {
        constexpr double kCountedIdle = 0.1;
        if (!scene || engine.tweens().TotalActive() > 0) return 0.0;
        const double due =
            std::min({engine.routines().SecondsUntilDue(engine.clock().timeScale, false),
                      scene->secondsUntilChange(), engine.secondsUntilRequestedFrame()});
        return options.maxFrames > 0 ? std::min(due, kCountedIdle) : due;
    }

    // Sleeps while the picture stands still: until input or a wake arrives,
    // the next change is due (IdleSeconds, counted from the last step at
    // `stepped`), or a condition a routine waits for holds. Returns the
    // seconds slept.
    double Sleep(engine::Engine& engine, Uint64 stepped) {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const Uint64 begin = SDL_GetPerformanceCounter();
        const auto since = [&](Uint64 from) {
            return static_cast<double>(SDL_GetPerformanceCounter() - from) / frequency;
        };
        const double until = IdleSeconds(engine);
        const bool peek = engine.routines().waitsOnConditions();
        for (;;) {
            const double left = until - since(stepped);
            if (left < 0.002) break;
            const double wait = peek ? std::min(left, kConditionPeek) : left;
            const int ms = wait > 86400.0 ? -1 : static_cast<int>(wait * 1000.0);
            if (SDL_WaitEventTimeout(nullptr, ms) == 1) break;  // input, or a wake
            if (engine.PeekWaits(since(stepped))) break;
        }
        return since(begin);
    }

    // Reads the renderer's target into `pixels`; false when it cannot.
    bool ReadBack(std::vector<Uint32>& pixels) {
        pixels.resize(size_t(std::max(0, outputWidth)) * size_t(std::max(0, outputHeight)));
        return !pixels.empty() && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                       pixels.data(), outputWidth * 4) == 0;
    }

    // Presents, and while it is not known whether the back buffer keeps the
    // frame, compares it before and after. Three presents that kept every
    // pixel settle it as kept; one that did not, or a failed read, as not.
    void PresentAndProbe() {
        constexpr int kPresentsToTrust = 3;
        const bool probe = backBuffer == BackBuffer::Unknown;
        const bool read = probe && ReadBack(beforePresent);
        SDL_RenderPresent(renderer);
        if (!probe) return;
        if (!read || !ReadBack(afterPresent) || afterPresent != beforePresent) {
            backBuffer = BackBuffer::NotKept;
        } else if (++keptPresents >= kPresentsToTrust) {
            backBuffer = BackBuffer::Kept;
            spdlog::info("the back buffer keeps its frame: drawing only the changes into it");
        }
        if (backBuffer != BackBuffer::Unknown) {
            beforePresent = {};
            afterPresent = {};
        }
    }

    // Draws the frame where it changed and presents it; false when nothing
    // changed (nothing is presented then). The software renderer keeps the
    // window's pixels from frame to frame and redraws only the damage; an
    // accelerated renderer draws the damage into a kept texture and copies
    // it to the back buffer, only the damage where that keeps its pixels.
    bool Render(bool keepForScreenshot) {
        if (!scene) return false;
        if (exposed) scene->Invalidate();
        using Target = SceneRenderer::Target;
        const Target target = software                         ? Target::Kept
                              : backBuffer == BackBuffer::Kept ? Target::CopiedChanges
                                                               : Target::CopiedWhole;
        SDL_Rect damage = scene->DrawChanges(outputWidth, outputHeight, target);
        if (keepForScreenshot)
            scene->SaveScreenshot(options.screenshotPath, outputWidth, outputHeight);
        const bool changed = damage.w > 0 && damage.h > 0;
        if (!changed && !exposed) return false;
        if (!software) {
            PresentAndProbe();
        } else {
            SDL_RenderPresent(renderer);
            if (exposed) {
                damage = SDL_Rect{0, 0, outputWidth, outputHeight};
                SDL_UpdateWindowSurfaceRects(window, &damage, 1);
            } else {
                const std::vector<SDL_Rect>& areas = scene->drawnAreas();
                SDL_UpdateWindowSurfaceRects(window, areas.data(), int(areas.size()));
            }
        }
        exposed = false;
        return changed;
    }
};

SdlApp::SdlApp() : impl_(std::make_unique<Impl>()) {}
SdlApp::~SdlApp() {
    if (openApp == this) openApp = nullptr;
}

SDL_Renderer* SdlApp::CurrentRenderer() {
    return openApp ? openApp->impl_->renderer : nullptr;
}

bool SdlApp::Open(const Options& options) {
    impl_->options = options;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The window's pixels in plain memory shared with the display, not a
    // texture of a GL context made for the purpose.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Mesa's software rasteriser (kept only when the accelerated path is
    // forced under a virtual display) would start a pool of a thread or two
    // per core whose hand-offs cost more than the small frames they draw:
    // unless told otherwise, it draws on the calling thread.
    setenv("LP_NUM_THREADS", "0", 0);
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
    // CRYPTSUM_RENDERER=software or =gpu overrides the choice; by default a
    // machine without a graphics device draws in software.
    const char* choice = std::getenv("CRYPTSUM_RENDERER");
    const std::string_view wanted = choice ? choice : "";
    bool software = wanted == "software" || (wanted != "gpu" && !HasGpuRenderNode());
    if (!software && !impl_->OpenAcceleratedRenderer(wanted == "gpu")) software = true;
    if (software) {
        impl_->software = true;
        if (!impl_->OpenSoftwareRenderer()) return false;
    }
    spdlog::info("drawing with the {} renderer", software ? "software" : "accelerated");
    openApp = this;
    impl_->shell = std::make_unique<DesktopShell>();
    SDL_StartTextInput();
    return true;
}

int SdlApp::Run(engine::Engine& engine) {
    Impl& s = *impl_;
    s.UpdateSizes(engine);
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    int frames = 0;
    int still = 0;       // frames in a row that changed nothing on screen
    double slept = 0.0;  // seconds slept on purpose since the last step
    if (wakeEvent == 0) {
        wakeEvent = SDL_RegisterEvents(1);
        if (wakeEvent == Uint32(-1)) wakeEvent = 0;
    }
    if (wakeEvent != 0) engine::Engine::SetWakeHook(&PushWake);
    while (!engine.quitRequested()) {
        if (!s.PumpEvents(engine)) break;
        if (s.minimised) {
            // Nothing to show; wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            slept = 0.0;
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last) / frequency;
        last = now;
        engine.Step(dt, slept);
        slept = 0.0;
        if (engine::Screen::fullScreen() != s.fullScreen) {
            s.fullScreen = engine::Screen::fullScreen();
            SDL_SetWindowFullscreen(s.window, s.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        s.TrackTextInput();
        const bool last = s.options.maxFrames > 0 && ++frames >= s.options.maxFrames;
        still = s.Render(last && !s.options.screenshotPath.empty()) ? 0 : still + 1;
        // A frame that ran more than the behaviours' updates may show its
        // changes only in the next one.
        if (engine.frameWasBusy()) still = 0;
        if (last) break;
        // Without vsync, keep to the scene's frame rate (60 unless it asks
        // for fewer); input arriving meanwhile ends the wait.
        const double frame = 1.0 / std::max(1, engine::Application::targetFrameRate);
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < frame) {
            if (frame > 1.0 / 60.0 + 1e-6)
                SDL_WaitEventTimeout(nullptr, static_cast<int>((frame - spent) * 1000.0));
            else
                SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
        }
        // A still picture with nothing scheduled: sleep until input arrives or
        // the next change is due. The next frame steps the engine by the real
        // time that passed, the sleep unclamped, so the game's clock stays
        // exact.
        if (still >= 2) slept = s.Sleep(engine, now);
    }
    engine::Engine::SetWakeHook(nullptr);
    return 0;
}

}  // namespace platform::sdl
