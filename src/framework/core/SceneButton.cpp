/*
 * Turns button clicks into scene changes through SceneController; the name "Exit" is reserved and
 * quits instead of loading a scene.
 */
#include "framework/core/SceneButton.h"

#include "framework/core/SceneController.h"

namespace Korvane::Selvo {

void SceneButton::Click(const std::string& scene) {
    if (scene == "Exit") {
        SceneController::Exit();
    } else {
        SceneController::GoToScene(scene);
    }
}

void SceneButton::Bind(const std::string& scene) {
    onClick().Add(this, [this, scene] { Click(scene); });
}

}  // namespace Korvane::Selvo
