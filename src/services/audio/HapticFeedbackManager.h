#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// The battle's vibrations through the engine's haptics service: a long
// standard vibration when a shield breaks, and short impacts otherwise, which
// stay silent while a long vibration runs (1 s of real time, restarted by each
// new one). Lives with its scene; the first awake one is Instance and a later
// copy destroys its own object.
class HapticFeedbackManager : public engine::Behaviour {
  public:
    // The live manager, or none (between battles).
    static inline engine::Ref<HapticFeedbackManager> Instance;

    bool isVibrating = false;
    engine::Coroutine defaultVibrationRoutine;  // the running long vibration

    void DefaultVibration();
    void LightVibration();
    void MediumVibration();
    void HeavyVibration();

  protected:
    void Awake() override;

  private:
    engine::Routine LongVibration();
};
