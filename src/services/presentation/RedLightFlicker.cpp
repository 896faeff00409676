/*
 * While the component is enabled, a coroutine waits a random time, gives the light a new random
 * intensity and repeats; disabling the component stops it.
 */
#include "services/presentation/RedLightFlicker.h"

#include "engine/GameObject.h"
#include "framework/util/UtilityController.h"

using Korvane::Selvo::UtilityController;

void RedLightFlicker::Awake() {
    if (!m_PointLight) m_PointLight = GetComponent<engine::Light>();
}

void RedLightFlicker::OnEnable() {
    if (maxFlickerInterval > 0.0f) flickering_ = StartCoroutine(Flicker());
}

void RedLightFlicker::OnDisable() {
    StopCoroutine(flickering_);
}

void RedLightFlicker::ChangeIntensity() {
    if (m_PointLight)
        m_PointLight->setIntensity(UtilityController::ChooseRandom(0.0f, kMaxIntensity));
}

engine::Routine RedLightFlicker::Flicker() {
    for (;;) {
        // A minimum above the maximum is replaced by it: 0.5 and 0.4 make both bounds 0.4.
        const float low =
            minFlickerInterval < maxFlickerInterval ? minFlickerInterval : maxFlickerInterval;
        co_await engine::WaitForSeconds(UtilityController::ChooseRandom(low, maxFlickerInterval));
        ChangeIntensity();
    }
}
