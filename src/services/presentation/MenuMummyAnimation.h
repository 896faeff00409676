#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// The mummies marching behind the main menu. When the menu starts, the monsters
// of monstersArray set off one after the other, delayBetweenMonsters seconds of
// real time apart. Each one's walk loops for as long as it lives: it appears at
// startYPosition from nothing, grows to finalScale while walking to
// endYPosition, walks on off screen to exitScreenYPosition and vanishes, then
// starts over. Everything runs on real time, so a paused game still marches.
class MenuMummyAnimation : public engine::Behaviour {
  public:
    float animationTime = 2.0f;         // seconds, growing in and walking to endYPosition
    float exitScreenTime = 2.0f;        // seconds, walking from endYPosition off screen
    float delayBetweenMonsters = 1.0f;  // seconds of real time
    float finalScale = 1.0f;
    float startYPosition = 0.0f;  // local units
    float endYPosition = 0.0f;
    float exitScreenYPosition = 0.0f;
    engine::Ease scaleEaseType = engine::Ease::OutQuad;
    engine::Ease moveEaseType = engine::Ease::Linear;
    std::vector<engine::Ref<engine::GameObject>> monstersArray;

    // True while monsters are still waiting for their turn to set off.
    bool IsLaunching() const { return launching_.IsRunning(); }

  protected:
    void Start() override;

  private:
    engine::Routine LaunchMonsters();
    void StartWalk(engine::GameObject& monster);

    engine::Coroutine launching_;
};
