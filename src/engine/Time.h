#pragma once

#include <cstdint>

namespace engine {

// Game time of the current engine. Each frame the engine takes the real time
// that passed (injected by the platform's loop or a test), clamps it to
// maximumDeltaTime, and multiplies it by timeScale: that product is the only
// place the time scale is applied. Scaled time freezes at time scale 0; the
// unscaled and real clocks go on.
class Time {
  public:
    // Scaled seconds of this frame.
    static float deltaTime();
    // Real seconds of this frame, clamped like deltaTime but not scaled.
    static float unscaledDeltaTime();
    // Scaled seconds since the engine started.
    static float time();
    // Unscaled seconds since the engine started (sum of unscaledDeltaTime).
    static float unscaledTime();
    // Real seconds since the engine started, unclamped.
    static float realtimeSinceStartup();
    // Frames stepped so far; the first frame is 1.
    static uint64_t frameCount();
    static float timeScale();
    // Negative or non-finite values become 0.
    static void setTimeScale(float scale);
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);

    // The clock state the engine advances.
    struct State {
        double time = 0.0;
        double unscaledTime = 0.0;
        double realtime = 0.0;
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        float timeScale = 1.0f;
        float maximumDeltaTime = 1.0f / 3.0f;
        uint64_t frameCount = 0;

        // Advances by the real seconds that passed, of which `idleSeconds`
        // were slept on purpose while nothing was due (not clamped: nothing
        // ran that the clamp would protect).
        void Advance(double realDeltaSeconds, double idleSeconds = 0.0);
    };
};

}  // namespace engine
