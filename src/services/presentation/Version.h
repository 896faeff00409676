#pragma once

#include "engine/Behaviour.h"

namespace Korvane::Selvo {

// A label showing the game's version: at start the text on the same object
// becomes "v" and the version the program was built as.
class Version : public engine::Behaviour {
  protected:
    void Start() override;
};

}  // namespace Korvane::Selvo
