/*
 * Adds three sine waves into a flicker value around 1 and feeds it to the flame material each
 * frame.
 */
#include "battle/TorchFlicker.h"

#include <cmath>

#include "engine/Time.h"

namespace Korvane::Cryptsum {

float TorchFlicker::Wave(float time, float phase) {
    const float t = time + phase;
    return 1.0f + 0.07f * std::sin(t * 5.3f) + 0.05f * std::sin(t * 8.9f + 1.3f) +
           0.03f * std::sin(t * 23.0f + phase * 2.1f);
}

void TorchFlicker::Update() {
    // Written only when it differs, so an unchanged light gets no setter call.
    if (light && light->intensity() != baseIntensity) light->setIntensity(baseIntensity);
    // Swing scales just the distance from 1: a wave of 1.1 with swing 2 gives 1.2.
    if (flame)
        flame->SetFloat("_Flicker",
                        1.0f + (Wave(engine::Time::time() * rate, phase) - 1.0f) * swing);
}

}  // namespace Korvane::Cryptsum
