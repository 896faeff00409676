#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Ease.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "questions/MonstersData.h"

namespace Korvane::Cryptsum {
class MonsterSpawner;
}
class UILightningVFX;
class InterfaceKeyboardAnimation;

// The battle's screen feedback: a full-screen tint that reddens as the earliest
// living monster nears the finish and flashes on answers, the sudden-death banner
// with its 30-second real-time countdown, lightning on a monster that loses a
// shield, and the keyboard flash. Scene singleton: a newer one removes itself.
class GameScreenFeedback : public engine::Behaviour {
  public:
    static GameScreenFeedback* Instance();

    // The player's reduced-motion choice: no screen shake, and the sudden-death
    // banner (shown as time stops) appears in place without its zoom. Kept for the
    // process; set from the stored choice at the game's start and on the settings
    // screen.
    static inline bool reducedMotion = false;

    engine::Ref<engine::Image> screenFeedback;
    engine::Ref<UILightningVFX> lightningVFX;
    engine::Ref<Korvane::Cryptsum::MonsterSpawner> monsterSpawner;
    float screenFlashTime = 0.4f;
    engine::Ease screenFlashEaseType = engine::Ease::OutQuad;
    bool flashVFX = false;
    float maxDistance = 4.0f;
    float minDistance = 1.0f;
    engine::Ref<engine::Transform> mainCamera;
    std::vector<engine::Ref<InterfaceKeyboardAnimation>> keyboardKeysArray;
    int keyboardArrayLenght = 0;
    engine::Ref<engine::Image> suddenDeath;
    engine::Ref<engine::Text> suddenDeathText;
    float suddenDeathStartsTime = 0.3f;
    float suddenDeathEndsTime = 0.4f;
    engine::Ease suddenDeathStartsEase = engine::Ease::OutBack;
    engine::Ease suddenDeathEndsEase = engine::Ease::InQuad;

    void FlashScreenFeedback(const engine::Color& flashColor);
    void ReceiveDamageVFX(engine::Transform* monsterTransform,
                          Korvane::Cryptsum::MonstersData::SumsType sumType);
    void SuddenDeathStartsAnimation();
    void SuddenDeathEndsAnimation();
    void ScreenShake(float duration, float strength, float vibrato);
    void KeyboardFlash(float flashIntervalTime);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine SuddenDeathCountdown();
    static engine::Ref<GameScreenFeedback> instance;
};
