#pragma once

#include "engine/Behaviour.h"
#include "engine/Ease.h"
#include "engine/EventSystemHandlers.h"
#include "engine/Image.h"
#include "engine/Ref.h"

// The press, release and flash animation of one on-screen key. It sits beside the
// key's button and hears the same pointer presses.
class InterfaceKeyboardAnimation : public engine::Behaviour,
                                   public engine::IPointerDownHandler,
                                   public engine::IPointerUpHandler {
  public:
    engine::Ref<engine::Image> buttonPressVFXImage;
    engine::Ref<engine::Image> flashVFXImage;
    float scaleSize = 0.9f;
    float scaleTime = 0.08f;
    float colorFlashTime = 0.1f;
    engine::Ease scaleEaseType = engine::Ease::OutQuad;
    engine::Ease colorEaseType = engine::Ease::OutQuad;
    float initialScale = 1.0f;

    void ButtonPress();
    void ButtonRelease();
    void ButtonFlash(float flashIntervalTime);

    void OnPointerDown(engine::PointerEventData&) override { ButtonPress(); }
    void OnPointerUp(engine::PointerEventData&) override { ButtonRelease(); }

  protected:
    void Awake() override;
};
