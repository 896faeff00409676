#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace Korvane::Cryptsum {

// Shows a mark (normally a small "offline" text) while records or run logs
// wait in the outbox for the server, and hides it once they have all gone.
// Sits on an object that stays active (the menu's canvas), not on the mark
// itself, which it activates and deactivates.
class OutboxIndicator : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> mark;

    // A small "offline" text in the top-right corner of the interface object
    // `parent` (a canvas or a full-screen panel) and an indicator on `parent`
    // that drives it. Returns the indicator.
    static OutboxIndicator* AddTo(engine::GameObject& parent);

    // Brings the mark in line with the outbox now.
    void Refresh();

  protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
};

}  // namespace Korvane::Cryptsum
