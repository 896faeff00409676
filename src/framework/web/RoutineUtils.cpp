/*
 * Defers a callback through a coroutine whose frame owns the callback, taken by value, across both
 * waits.
 */
#include "framework/web/RoutineUtils.h"

namespace Korvane::Selvo {

engine::Routine RoutineUtils::DelayedCall(std::function<void()> methodCall, float delayInSeconds) {
    co_await engine::EndOfFrame{};
    if (delayInSeconds > 0.0f) co_await engine::WaitForSecondsRealtime(delayInSeconds);
    if (methodCall) methodCall();
}

}  // namespace Korvane::Selvo
