#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "engine/Event.h"

namespace engine {
class Engine;
}

namespace Korvane::Cryptsum {

// Steers a windowed run from the outside, for screenshots, demonstrations and
// timing: logs when the first frame was on screen and when the main menu began
// to take input, opens a chosen scene once the menu is up, lets a bot play the
// battle through the same taps a person makes (queued pointer events on monsters
// and on the on-screen keys), and after a given time since launch saves what the
// window shows and ends the run. Lives for the whole run beside the engine; it
// hooks the engine's per-frame events and unhooks them when destroyed.
class WindowDirector {
  public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        Clock::time_point launch = Clock::now();
        // "" or "RoomMenu": stay on the menu; "GameScene": the first Adventure
        // level through the level manager; any other registered scene by name.
        std::string scene;
        bool demo = false;  // a bot plays the battle (opens the first level when no scene is given)
        double afterSeconds = 0.0;   // 0: run until the window closes
        std::string screenshotPath;  // saved at afterSeconds when set
        double digitDelay = 0.25;    // the bot's real seconds per typed digit
        double errorRate = 0.0;
        std::uint64_t seed = 1;
    };

    WindowDirector(engine::Engine& engine, Options options);
    ~WindowDirector();
    WindowDirector(const WindowDirector&) = delete;
    WindowDirector& operator=(const WindowDirector&) = delete;

    // The scene name is known to the game (checked before the window opens).
    static bool IsKnownScene(const std::string& name);

    // Non-zero when the run was ended by an error (the scene could not be
    // opened or the screenshot not saved).
    int exitCode() const { return exitCode_; }

  private:
    void FrameStart();
    void FrameEnd();
    void OpenScene();
    void PlayBattle();
    void Tap(float x, float y);
    void LogBattleRate();
    bool SaveScreenshot();
    double Elapsed() const;
    double ElapsedMs() const { return Elapsed() * 1000.0; }

    engine::Engine& engine_;
    Options options_;
    engine::Event<>::Id inputHook_{};
    engine::Event<>::Id renderHook_{};
    std::mt19937_64 random_;

    std::uint64_t framesDrawn_ = 0;
    bool firstFrameLogged_ = false;
    bool menuShown_ = false;  // a frame with the menu was handed to the platform
    bool menuLogged_ = false;
    bool sceneOpened_ = false;
    bool battleSeen_ = false;
    bool outcomeLogged_ = false;
    bool pointerDown_ = false;
    float pointerX_ = 0.0f;  // where the bot's finger is down (engine screen pixels)
    float pointerY_ = 0.0f;
    int waitFrames_ = 0;
    double nextKeyAt_ = 0.0;
    double battleStart_ = 0.0;
    std::uint64_t battleStartFrame_ = 0;
    int exitCode_ = 0;
    bool done_ = false;
};

}  // namespace Korvane::Cryptsum
