#pragma once

#include <string>

#include "engine/Button.h"

namespace Korvane::Selvo {

// A push button that opens a scene, or quits the app for "Exit".
class SceneButton : public engine::Button {
  public:
    void Click(const std::string& scene);
    // The click binding a scene sets up: every click calls Click(scene).
    void Bind(const std::string& scene);
};

}  // namespace Korvane::Selvo
