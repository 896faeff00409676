/*
 * Loads the next scene from Start, so its name must be set before then.
 */
#include "services/BootSequence.h"

#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

void BootSequence::Start() {
    engine::SceneManager::LoadScene(nextScene);
}

}  // namespace Korvane::Cryptsum
