#pragma once

#include "engine/Behaviour.h"
#include "engine/CanvasGroup.h"
#include "engine/Ease.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

namespace Korvane::Cryptsum {
class GameManager;
}

// Teaches a new player to tap a monster: in the first battle rooms ever played, if
// no monster has been tapped a while after the countdown, the game slows to a halt,
// the screen darkens but for a circle round the earliest monster, a finger bobs
// over it and a hint shows; the first tap removes it all and play resumes. Lives
// on the tutorial overlay of "GameScene".
class Tutorial : public engine::Behaviour {
  public:
    bool TouchedMonster = false;
    bool TutorialIsPlaying() const { return playing_; }

    engine::Ref<Korvane::Cryptsum::GameManager> gameManager;
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::Image> finger;
    engine::Ref<engine::Image> circleMask;
    engine::Ref<engine::Image> maskBackground;
    engine::Ref<engine::Text> touchText;
    engine::Ref<engine::Transform> monsterParent;
    float startTutorialDelay = 4.0f;
    float startTutorialDelayFirstGameplay = 2.5f;
    float touchTextAnimationDelay = 0.3f;
    float touchTextFadeTime = 0.4f;
    float maskFadeTime = 0.4f;
    float slowdownTime = 0.6f;
    float stopTutorialFadeTime = 0.3f;
    float fingerFadeTime = 0.3f;
    float fingerMoveYTime = 0.4f;
    float fingerMoveYIntervalTime = 0.15f;
    float fingerOffset = -120.0f;
    float circleMaskOffset = 60.0f;
    float fingerMoveYDistance = 40.0f;
    engine::Ease fingerMoveUpEase = engine::Ease::OutQuad;
    engine::Ease fingerMoveDownEase = engine::Ease::InQuad;
    int tutorialAnimationLimit = 4;

    void StopTutorial();

  protected:
    void Start() override;

  private:
    engine::Routine TutorialRoutine();
    void TutorialAnimation();
    void CalcMonsterPosition();
    glm::vec2 WorldToScreenPosition(const glm::vec3& world) const;
    void FingerAnimation();

    bool playing_ = false;
    engine::Tween overlay_;
};
