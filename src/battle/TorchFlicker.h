#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Ref.h"

namespace Korvane::Cryptsum {

// Makes a torch flicker: two slow waves and a quick one, each torch with its
// own phase so a row of torches never pulses together. The wave moves the
// flame and the glow around it (the flame material's "_Flicker", 1 = steady),
// while the point light stays at baseIntensity: the walls it lights stay as
// they are, so a flickering torch redraws only its own small patch of screen.
class TorchFlicker : public engine::Behaviour {
  public:
    engine::Ref<engine::Light> light;
    std::shared_ptr<engine::Material> flame;
    float baseIntensity = 1.0f;
    float phase = 0.0f;
    // How fast and how far the flicker swings: 1 and 1 for a flame; a slow,
    // wide swing makes light glinting on water shimmer.
    float rate = 1.0f;
    float swing = 1.0f;

    // The flicker at `time` seconds for a torch of `phase`: 1 plus or minus
    // at most 0.15.
    static float Wave(float time, float phase);

  protected:
    void Update() override;
};

}  // namespace Korvane::Cryptsum
