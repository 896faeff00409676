#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"

// The battle's target picker: on each press of the primary pointer that does not
// land on an interface element, casts a ray from the main camera through the
// pointer and raises SelectTarget with the object hit among its layers (never one
// on the interface layer). A monster counts as hit only where its figure is
// drawn; the nearest such monster wins.
class Controller : public engine::Behaviour {
  public:
    using SelectTargetEvent = engine::Event<engine::GameObject*>;

    engine::LayerMask raycastHitLayerMask = engine::LayerMask::Of(7);
    // How far the pick ray reaches (must cover the whole corridor).
    float maxRayDistance = 100.0f;
    SelectTargetEvent SelectTarget;

  protected:
    void Update() override;
};
