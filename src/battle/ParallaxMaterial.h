#pragma once

#include "engine/Behaviour.h"

// Scrolls its renderer's main texture (a corridor wall or floor) at a steady speed.
// The class-wide StopParallax freezes every layer at once; waking one clears it.
class ParallaxMaterial : public engine::Behaviour {
  public:
    static bool StopParallax;

    float speed = 0.1f;  // texture units per second
    bool offsetY = false;

  protected:
    void Awake() override;
    void Update() override;
};
