#pragma once

#include "engine/Behaviour.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"

namespace Korvane::Cryptsum {

// Keeps the keyboard's keys inside their panel whatever the window's shape. The
// keys are laid out for a portrait phone inside one container; when the panel is
// lower or narrower than that layout (a landscape window), the container shrinks,
// so the keys keep their shape and spacing and never spill out of the panel.
class KeyboardFit : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::RectTransform> keys;  // sized for the layout at scale 1

  protected:
    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    void Fit();
};

}  // namespace Korvane::Cryptsum
