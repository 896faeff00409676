#pragma once

#include "engine/Behaviour.h"

// Hides its object a set time (scaled) after each activation: pooled effects use
// it to go back to their pool.
class DeactivateSelf : public engine::Behaviour {
  public:
    float _time = 1.0f;

  protected:
    void OnEnable() override;

  private:
    engine::Routine HideLater();
};
