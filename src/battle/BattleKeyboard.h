#pragma once

#include <array>
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Ref.h"

// The on-screen keyboard of the battle: its eleven keys (digits 0-9, then the clear
// key) and the physical keys that press them. Number-row and keypad digits press
// the digit keys, Backspace and Delete the clear key; a press goes through the
// key's button (and animates it), so a hidden keyboard takes no keys from either.
class BattleKeyboard : public engine::Behaviour {
  public:
    static constexpr std::int32_t kClearKey = -1;

    // keys[d] for the digit d, keys[10] for the clear key.
    std::array<engine::Ref<engine::Button>, 11> keys;

    // The key that sends this number (0-9, or -1 for clear); null if none.
    engine::Button* Key(std::int32_t keyNumber) const;
    // Presses a key as a physical key would; false when it is not pressable now.
    bool PressKey(std::int32_t keyNumber);

  protected:
    void Update() override;

  private:
    // The key's press or release animation, as a finger on it would show.
    void Animate(std::int32_t keyNumber, bool down);
};
