#pragma once

#include "engine/Behaviour.h"
#include "engine/Light.h"
#include "engine/Ref.h"

namespace Korvane::Cryptsum {

// Makes a torch's point light flicker: two slow waves and a quick one, each torch
// with its own phase so a row of torches never pulses together.
class TorchFlicker : public engine::Behaviour {
  public:
    engine::Ref<engine::Light> light;
    float baseIntensity = 1.0f;
    float phase = 0.0f;

  protected:
    void Update() override;
};

}  // namespace Korvane::Cryptsum
