/*
 * Switches between one long vibration and short impacts through isVibrating, which the long
 * vibration's coroutine sets for its whole run and the impact methods check before they play.
 */
#include "services/audio/HapticFeedbackManager.h"

#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/Object.h"

void HapticFeedbackManager::Awake() {
    if (Instance && Instance.get() != this) {
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void HapticFeedbackManager::DefaultVibration() {
    // The earlier run must stop first, or its end would clear isVibrating too soon: with a second
    // call at 0.6 s, impacts stay silent until 1.6 s, not 1.0 s.
    if (defaultVibrationRoutine.IsRunning()) StopCoroutine(defaultVibrationRoutine);
    defaultVibrationRoutine = StartCoroutine(LongVibration());
}

engine::Routine HapticFeedbackManager::LongVibration() {
    isVibrating = true;
    engine::Haptics::Current().Vibrate();
    co_await engine::WaitForSecondsRealtime(1.0f);
    isVibrating = false;
    defaultVibrationRoutine = {};
}

void HapticFeedbackManager::LightVibration() {
    if (!isVibrating) engine::Haptics::Current().Impact(engine::HapticImpact::Light);
}

void HapticFeedbackManager::MediumVibration() {
    if (!isVibrating) engine::Haptics::Current().Impact(engine::HapticImpact::Medium);
}

void HapticFeedbackManager::HeavyVibration() {
    if (!isVibrating) engine::Haptics::Current().Impact(engine::HapticImpact::Heavy);
}
