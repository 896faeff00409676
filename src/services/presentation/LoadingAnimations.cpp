/*
 * Runs one endless tween between OnEnable and OnDisable, and uses startFill_ to carry the image's
 * original fill amount from one to the other.
 */
#include "services/presentation/LoadingAnimations.h"

#include "engine/GameObject.h"
#include "engine/Tweens.h"

void LoadingAnimations::Awake() {
    if (!image) image = GetComponent<engine::Image>();
}

void LoadingAnimations::OnEnable() {
    engine::Image* target = image.get();
    if (!target) return;
    startFill_ = target->fillAmount();
    fill_ = engine::Tweens::To<float>([target] { return target->fillAmount(); },
                                      [target](float v) { target->setFillAmount(v); }, 1.0f,
                                      fillAnimationTime)
                .SetTarget(target)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetUpdate(true);
}

void LoadingAnimations::OnDisable() {
    // When OnEnable found no image there is no tween, and startFill_ holds no reading worth
    // restoring.
    if (!fill_.IsActive()) return;
    fill_.Kill();
    if (image) image->setFillAmount(startFill_);
}
