#pragma once

#include "engine/Behaviour.h"

namespace Korvane::Cryptsum {

// Esc (or the back key) leaves the game: the main menu's way out.
class QuitOnEscape : public engine::Behaviour {
  protected:
    void Update() override;
};

}  // namespace Korvane::Cryptsum
