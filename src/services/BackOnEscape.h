#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace Korvane::Cryptsum {

// Esc (or the back key) goes back to another screen: every screen below the main
// menu leaves that way. An empty target does nothing.
class BackOnEscape : public engine::Behaviour {
  public:
    std::string targetScene;

  protected:
    void Update() override;
};

}  // namespace Korvane::Cryptsum
