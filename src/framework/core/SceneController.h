#pragma once

#include <string>

#include "framework/core/BaseMonoController.h"

namespace Korvane::Selvo {

// Class-wide scene switching and quitting, for buttons and controllers.
class SceneController : public BaseMonoController {
  public:
    static std::string GetActiveSceneName();
    // Logs the change, then loads the scene in place of the current one (at the
    // end of the frame).
    static void GoToScene(const std::string& name);
    // Loads the current scene afresh.
    static void Reload();
    // Asks the engine to end the program.
    static void Exit();
};

}  // namespace Korvane::Selvo
