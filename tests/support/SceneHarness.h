#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/Engine.h"
#include "engine/KeyCode.h"
#include "engine/SceneManager.h"
#include "platform/headless/HeadlessDriver.h"

namespace engine::testing {

// One engine for one test: registers and loads scenes from builders, steps
// frames at a fixed time step (default 1/60 s) and feeds scripted input.
// Create it at the start of a test; its destruction destroys every object.
class SceneHarness {
  public:
    explicit SceneHarness(double timeStep = 1.0 / 60.0, glm::vec2 screenSize = {1080.0f, 1920.0f});
    ~SceneHarness();

    Engine& engine() { return *engine_; }
    headless::HeadlessDriver& driver() { return *driver_; }
    double timeStep() const { return driver_->timeStep(); }

    void Register(const std::string& name, SceneBuilder builder);
    // Registers the builder and loads the scene now (before any frame is
    // stepped, as at start-up); returns the loaded scene.
    Scene& Load(const std::string& name, SceneBuilder builder);
    // Loads a registered scene now.
    Scene& Load(const std::string& name);

    void StepFrames(int count = 1) { driver_->StepFrames(count); }
    void StepSeconds(double seconds) { driver_->StepSeconds(seconds); }
    // Steps until the condition holds; false if maxFrames passed first.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600) {
        return driver_->StepUntil(condition, maxFrames);
    }

    // Each of these steps the frames it needs: a key press or typed text is seen
    // by the next frame; a tap is a pointer down in one frame and up in the next.
    void PressKey(KeyCode key);
    void TypeText(const std::string& utf8);
    void Tap(glm::vec2 screenPoint, int pointerId = 0);

    // Reports the application as paused / unfocused (or back) to every behaviour.
    void SetPaused(bool paused) { engine_->SetApplicationPaused(paused); }
    void SetFocused(bool focused) { engine_->SetApplicationFocus(focused); }

  private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<headless::HeadlessDriver> driver_;
};

}  // namespace engine::testing
