/*
 * Animates one key through tweens on its scale and two overlay images. A press shrinks the key and
 * fades in one image, a release undoes both, and a flash runs on the other image, so it can
 * overlap a press. Awake must have stored the resting scale before a release uses it.
 */
#include "battle/InterfaceKeyboardAnimation.h"

#include "battle/BattleSounds.h"
#include "engine/Sequence.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"

namespace {
// Returns the tween so the caller can add its easing or append it to a sequence.
engine::Tween FadeImage(engine::Image* image, float alpha, float duration) {
    return engine::Tweens::ToAlpha([image] { return image->color(); },
                                   [image](engine::Color c) { image->setColor(c); }, alpha,
                                   duration)
        .SetTarget(image);
}
}  // namespace

void InterfaceKeyboardAnimation::Awake() {
    // Only x is kept, so the resting scale is taken to be uniform.
    initialScale = transform()->localScale().x;
}

void InterfaceKeyboardAnimation::ButtonPress() {
    engine::Tweens::Scale(transform(), scaleSize, scaleTime).SetEase(scaleEaseType);
    if (buttonPressVFXImage)
        FadeImage(buttonPressVFXImage.get(), 1.0f, colorFlashTime).SetEase(colorEaseType);
    Korvane::Cryptsum::BattleSounds::Play(Korvane::Cryptsum::BattleClip::KeyboardFeedback);
}

void InterfaceKeyboardAnimation::ButtonRelease() {
    engine::Tweens::Scale(transform(), initialScale, scaleTime).SetEase(scaleEaseType);
    if (buttonPressVFXImage)
        FadeImage(buttonPressVFXImage.get(), 0.0f, colorFlashTime).SetEase(colorEaseType);
}

void InterfaceKeyboardAnimation::ButtonFlash(float flashIntervalTime) {
    if (!flashVFXImage) return;
    engine::Sequence flash = engine::Tweens::CreateSequence();
    flash.Append(FadeImage(flashVFXImage.get(), 1.0f, colorFlashTime).SetEase(colorEaseType));
    flash.AppendInterval(flashIntervalTime);
    flash.Append(FadeImage(flashVFXImage.get(), 0.0f, colorFlashTime).SetEase(colorEaseType));
    flash.SetTarget(flashVFXImage.get());
}
