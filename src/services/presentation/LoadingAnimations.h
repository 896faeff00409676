#pragma once

#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

// A loader that fills an image over and over: each time it is shown the image's
// fill amount runs from where it stands to full in fillAnimationTime seconds,
// then starts again. It runs on real time (a paused game still shows it
// loading); hiding it stops the fill and puts the image back as it was.
class LoadingAnimations : public engine::Behaviour {
  public:
    float fillAnimationTime = 1.0f;
    // Kept with the loader's settings; nothing reads it.
    float animationIntervalTime = 0.0f;
    // The image on the same object unless set.
    engine::Ref<engine::Image> image;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Tween fill_;
    float startFill_ = 0.0f;
};
