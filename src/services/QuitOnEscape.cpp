/*
 * Polls for Escape each frame and asks the engine to quit when it goes down.
 */
#include "services/QuitOnEscape.h"

#include "engine/Engine.h"
#include "engine/Input.h"

namespace Korvane::Cryptsum {

void QuitOnEscape::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Engine::Get().RequestQuit();
}

}  // namespace Korvane::Cryptsum
