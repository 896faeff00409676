/*
 * Drives one engine through a headless driver: scenes are registered and loaded at once, and
 * scripted input is followed by the frames that consume it.
 */
#include "support/SceneHarness.h"

#include <utility>

#include "engine/Scene.h"

namespace engine::testing {

SceneHarness::SceneHarness(double timeStep, glm::vec2 screenSize)
    : engine_(std::make_unique<Engine>()),
      driver_(std::make_unique<headless::HeadlessDriver>(
          *engine_, headless::HeadlessConfig{timeStep, screenSize})) {}

SceneHarness::~SceneHarness() {
    // The driver was built on a reference to the engine, so it goes first.
    driver_.reset();
    engine_.reset();
}

void SceneHarness::Register(const std::string& name, SceneBuilder builder) {
    SceneManager::Register(name, std::move(builder));
}

Scene& SceneHarness::Load(const std::string& name, SceneBuilder builder) {
    Register(name, std::move(builder));
    return Load(name);
}

Scene& SceneHarness::Load(const std::string& name) {
    SceneManager::LoadScene(name);
    // Carries out the requested load now instead of leaving it to a later frame, so activeScene
    // below is the new scene.
    engine_->FlushSceneLoad();
    return engine_->activeScene();
}

void SceneHarness::PressKey(KeyCode key) {
    driver_->PressKey(key);
    driver_->StepFrames(2);
}

void SceneHarness::TypeText(const std::string& utf8) {
    driver_->TypeText(utf8);
    driver_->StepFrame();
}

void SceneHarness::Tap(glm::vec2 screenPoint, int pointerId) {
    driver_->Tap(screenPoint, pointerId);
    // Two frames, one for the pointer down and one for the up.
    driver_->StepFrames(2);
}

}  // namespace engine::testing
