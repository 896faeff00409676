#pragma once

#include "engine/Behaviour.h"
#include "engine/Light.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// A light that flickers: ChangeIntensity gives it a random intensity between 0
// and 3. Its own timer calls it at random intervals (scaled seconds) between
// minFlickerInterval and maxFlickerInterval while it is enabled; with
// maxFlickerInterval at 0 or below the timer is off and only whatever the scene
// binds to ChangeIntensity flickers it.
class RedLightFlicker : public engine::Behaviour {
  public:
    static constexpr float kMaxIntensity = 3.0f;

    // The light on the same object unless set.
    engine::Ref<engine::Light> m_PointLight;
    float minFlickerInterval = 0.05f;
    float maxFlickerInterval = 0.4f;

    void ChangeIntensity();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Flicker();
    engine::Coroutine flickering_;
};
