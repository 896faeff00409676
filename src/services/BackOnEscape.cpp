/*
 * Loads the target scene in the frame Escape goes down, and leaves the key unread while no target
 * is set.
 */
#include "services/BackOnEscape.h"

#include "engine/Input.h"
#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

void BackOnEscape::Update() {
    if (!targetScene.empty() && engine::Input::GetKeyDown(engine::KeyCode::Escape))
        engine::SceneManager::LoadScene(targetScene);
}

}  // namespace Korvane::Cryptsum
