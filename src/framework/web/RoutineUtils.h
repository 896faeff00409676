#pragma once

#include <functional>

#include "engine/Routine.h"

namespace Korvane::Selvo {

// Small routines shared by the framework.
class RoutineUtils {
  public:
    // Waits for the end of the frame, then delayInSeconds of real time when it is
    // positive, then calls methodCall when it is set.
    static engine::Routine DelayedCall(std::function<void()> methodCall, float delayInSeconds);
};

}  // namespace Korvane::Selvo
