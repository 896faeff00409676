/*
 * Passes scene switches and quit requests to the engine; Reload goes through GoToScene with the
 * active scene's name, so it is logged like other changes.
 */
#include "framework/core/SceneController.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace Korvane::Selvo {

std::string SceneController::GetActiveSceneName() {
    return engine::SceneManager::GetActiveScene().name();
}

void SceneController::GoToScene(const std::string& name) {
    spdlog::info("changing scene to: {}", name);
    engine::SceneManager::LoadScene(name);
}

void SceneController::Reload() {
    GoToScene(GetActiveSceneName());
}

void SceneController::Exit() {
    engine::Engine::Get().RequestQuit();
}

}  // namespace Korvane::Selvo
