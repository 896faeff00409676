#include "battle/TorchFlicker.h"

#include <cmath>

#include "engine/Time.h"

namespace Korvane::Cryptsum {

void TorchFlicker::Update() {
    if (!light) return;
    const float t = engine::Time::time() + phase;
    const float wave = 0.07f * std::sin(t * 5.3f) + 0.05f * std::sin(t * 8.9f + 1.3f) +
                       0.03f * std::sin(t * 23.0f + phase * 2.1f);
    light->setIntensity(baseIntensity * (1.0f + wave));
}

}  // namespace Korvane::Cryptsum
