#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/KeyCode.h"

namespace engine {
class Engine;
}

namespace engine::headless {

struct HeadlessConfig {
    // Real seconds each frame reports to the engine.
    double timeStep = 1.0 / 60.0;
    // Screen size in pixels (a portrait phone).
    glm::vec2 screenSize{1080.0f, 1920.0f};
};

// Drives an engine without a window: a fixed-step clock, scripted keys, text and
// pointer taps, and actions scheduled at given times. Used by tests and by
// --headless runs of the game. Input given between frames is seen by the next
// frame; a key press or tap is held for one frame and released in the next.
class HeadlessDriver {
  public:
    explicit HeadlessDriver(Engine& engine, HeadlessConfig config = {});

    Engine& engine() { return engine_; }
    double timeStep() const { return config_.timeStep; }
    uint64_t framesStepped() const { return frames_; }
    double secondsStepped() const { return frames_ * config_.timeStep; }

    void StepFrame();
    void StepFrames(int count);
    // Steps whole frames until at least this many seconds have passed.
    void StepSeconds(double seconds);
    // Steps until the condition holds (tested before each frame); false when
    // maxFrames passed first.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames);
    // Steps until the engine's quit request or the time limit; returns the
    // number of frames run.
    uint64_t RunUntilQuit(double maxSeconds);

    // Key down in the next frame, up in the one after.
    void PressKey(KeyCode key);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void TypeText(const std::string& utf8);
    // Pointer down at a screen point (pixels, origin bottom-left) in the next
    // frame, up at the same point in the one after.
    void Tap(glm::vec2 position, int pointerId = 0);
    void PointerDown(glm::vec2 position, int pointerId = 0);
    void PointerMove(glm::vec2 position, int pointerId = 0);
    void PointerUp(glm::vec2 position, int pointerId = 0);

    // Runs the action before the first frame that starts at or after this many
    // seconds of stepped time.
    void At(double seconds, std::function<void()> action);

  private:
    struct Scheduled {
        double at;
        std::function<void()> action;
    };
    void RunSchedule();

    Engine& engine_;
    HeadlessConfig config_;
    uint64_t frames_ = 0;
    std::vector<std::function<void()>> afterNextFrame_;
    std::vector<Scheduled> schedule_;
};

}  // namespace engine::headless
