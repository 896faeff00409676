#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

// A control that raises onClick when pressed and released over it while
// interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<>& onClick() { return onClick_; }

    void OnPointerClick(PointerEventData& data) override;
    // Clicks it from code (honours interactable).
    void Press();

  private:
    Event<> onClick_;
};

}  // namespace engine
