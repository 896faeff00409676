#pragma once

#include "engine/Behaviour.h"

namespace Korvane::Cryptsum {

// Silences every sound while the application is paused (minimised, in the
// background) and lets it go on when the application comes back.
class AppPauseAudio : public engine::Behaviour {
  protected:
    void OnApplicationPause(bool paused) override;
};

}  // namespace Korvane::Cryptsum
