#pragma once

#include "engine/Behaviour.h"

namespace Korvane::Selvo {

// Base of the long-lived controllers: the first live instance of each exact
// class survives every scene load for the whole run; a copy that wakes while
// another of its class is live (a scene loaded a second time) destroys its own
// object at once, so type lookup keeps finding the first one with its state.
class BaseMonoController : public engine::Behaviour {
  public:
    // Deactivates this component's object at once, then destroys it at the end
    // of the frame.
    void Destroy();

  protected:
    // Subclasses that wake up themselves call this first, and stop when
    // IsDuplicate() says the object is going away.
    void Awake() override;
    bool IsDuplicate() const { return duplicate_; }

  private:
    bool duplicate_ = false;
};

}  // namespace Korvane::Selvo
