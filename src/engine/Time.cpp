/*
 * Advances the engine's clock by one frame and reads it back through static accessors on the
 * current engine. Totals are summed as doubles, so small steps are not lost as they grow, and are
 * narrowed to float only when read.
 */
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

void Time::State::Advance(double realDeltaSeconds, double idleSeconds) {
    // A bad delta becomes zero, but the frame is still counted.
    if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0.0) realDeltaSeconds = 0.0;
    if (!std::isfinite(idleSeconds) || idleSeconds < 0.0) idleSeconds = 0.0;
    // Idle time is part of the real delta; a larger value would make the awake part negative.
    idleSeconds = std::min(idleSeconds, realDeltaSeconds);
    ++frameCount;
    realtime += realDeltaSeconds;
    // Only the awake part is clamped: 5 s with 4 s idle and a limit of 0.25 s gives 0.25 + 4 =
    // 4.25 s.
    const double clamped =
        std::min(realDeltaSeconds - idleSeconds, static_cast<double>(maximumDeltaTime)) +
        idleSeconds;
    unscaledDeltaTime = static_cast<float>(clamped);
    const double scaled = clamped * static_cast<double>(timeScale);
    deltaTime = static_cast<float>(scaled);
    time += scaled;
    unscaledTime += clamped;
}

float Time::deltaTime() {
    return Engine::Get().clock().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Engine::Get().clock().unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(Engine::Get().clock().time);
}
float Time::unscaledTime() {
    return static_cast<float>(Engine::Get().clock().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Engine::Get().clock().realtime);
}
uint64_t Time::frameCount() {
    return Engine::Get().clock().frameCount;
}
float Time::timeScale() {
    return Engine::Get().clock().timeScale;
}

void Time::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) scale = 0.0f;
    Engine::Get().clock().timeScale = scale;
}

float Time::maximumDeltaTime() {
    return Engine::Get().clock().maximumDeltaTime;
}

void Time::setMaximumDeltaTime(float seconds) {
    // Keeps the previous limit, since a limit of zero would stop awake time from advancing.
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;
    Engine::Get().clock().maximumDeltaTime = seconds;
}

}  // namespace engine
