#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

class Controller;

namespace engine {
class RectTransform;
}

namespace Korvane::Cryptsum {

class BaseMonster;

// Keyboard targeting in the battle: a cursor over the living monsters, which
// the keys move and Space or Enter picks with. Tab (and Up) step to the next
// monster further from the player, Shift+Tab (and Down) back towards the nearest;
// Left and Right go to the nearest monster on that side of the screen. From no
// cursor, any of them starts on the monster nearest the player. Space, Enter and
// the keypad's Enter raise the picker's SelectTarget with the monster under the
// cursor, the very event a tap raises, so every rule of selecting holds (the limit
// of four, the lock once an answer is typed). Digits still answer through the
// on-screen keyboard.
//
// The cursor is a set of white corner brackets with dark edges round the
// monster's figure: it differs from the selection outline (a colour on the figure
// itself) in shape and in brightness, so it reads whatever the outline palette.
// While the room is in play the battle keeps these keys from the interface's own
// focus navigation.
class TargetCursor : public engine::Behaviour {
  public:
    engine::Ref<Controller> controller;

    // The monster under the cursor, or null.
    BaseMonster* Target() const { return target_.get(); }
    // The living monsters, nearest the player first.
    static std::vector<BaseMonster*> LivingMonsters();
    // The cursor's drawing (its object is shown while there is a target).
    engine::RectTransform* Brackets() const { return brackets_.get(); }

    enum class Step { Further, Nearer, Left, Right };
    void Move(Step step);
    // Picks or drops the monster under the cursor, as a tap on it would.
    void Pick();

  protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

  private:
    void Place();
    bool InPlay() const;

    engine::Ref<BaseMonster> target_;
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::RectTransform> brackets_;
};

}  // namespace Korvane::Cryptsum
