#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace Korvane::Cryptsum {

// Moves from the first scene to the next one (the main menu) once the long-lived
// objects of the first scene are awake.
class BootSequence : public engine::Behaviour {
  public:
    std::string nextScene;

  protected:
    void Start() override;
};

}  // namespace Korvane::Cryptsum
