#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

// A button that clears the player's level statistics in two clicks: the first
// arms it (its label asks for confirmation), the second resets and reloads the
// screen. Leaving the screen in between disarms it, since it lives with the scene.
class PlayerResetDataButton : public engine::Behaviour {
  public:
    static constexpr const char* kIdleText = "RESET DATA";
    static constexpr const char* kArmedText = "Click again to confirm _player data reset";

    bool _isClickedOnce = false;
    engine::Ref<engine::Text> _text;
    engine::Ref<Player> _player;

    void Click();

  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Korvane::Cryptsum
