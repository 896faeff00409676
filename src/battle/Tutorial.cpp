/*
 * Counts the games played and, while the count is low, waits for the battle to start and plays the
 * overlay if no monster was touched. One tween sequence first brings the time scale to 0, then
 * places and fades in the mask, the finger and the text. StopTutorial kills that sequence, fades
 * the overlay out and gives back what the animation took: the timer, the time scale and slow
 * motion.
 */
#include "battle/Tutorial.h"

#include "battle/GameManager.h"
#include "battle/TimeManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Tweens.h"
#include "framework/core/PlayerController.h"

using Korvane::Cryptsum::GameManager;
using Korvane::Cryptsum::TimeManager;
using Korvane::Selvo::PlayerController;

namespace {
constexpr const char* kGamesPlayed = "GamesPlayed";
constexpr const char* kTutorialComplete = "TutorialComplete";

engine::Tween FadeTo(engine::Graphic* graphic, float alpha, float duration) {
    return engine::Tweens::ToAlpha([graphic] { return graphic->color(); },
                                   [graphic](engine::Color c) { graphic->setColor(c); }, alpha,
                                   duration)
        .SetTarget(graphic);
}
}  // namespace

void Tutorial::Start() {
    // This game is included in the count, so a first run stores 1. With a limit of 4 the tutorial
    // can show in games 1, 2 and 3.
    std::int32_t games =
        PlayerController::HasKey(kGamesPlayed) ? PlayerController::GetInt(kGamesPlayed) + 1 : 1;
    PlayerController::Set(kGamesPlayed, games);
    if (games < tutorialAnimationLimit)
        StartCoroutine(TutorialRoutine());
    else
        gameObject()->SetActive(false);
}

engine::Routine Tutorial::TutorialRoutine() {
    co_await engine::WaitUntil([] { return GameManager::GameStarted; });
    float delay = startTutorialDelay;
    // The key is written before the wait, so the shorter first delay (2.5 s by default instead of
    // 4 s) is used once, even if the animation then never plays.
    if (!PlayerController::HasKey(kTutorialComplete)) {
        delay = startTutorialDelayFirstGameplay;
        PlayerController::Set(kTutorialComplete, std::int32_t{1});
    }
    co_await engine::WaitForSecondsRealtime(delay);
    // Checked after the wait, since a tap or the end of the game may have come during it.
    if (!TouchedMonster && !GameManager::IsGameOver) TutorialAnimation();
}

void Tutorial::TutorialAnimation() {
    playing_ = true;
    // Stays off for as long as the overlay is up; StopTutorial turns it on again.
    if (TimeManager* time = TimeManager::Instance()) time->EnableSlowmotion = false;
    engine::Sequence sequence = engine::Tweens::CreateSequence();
    // The monster's position is taken only once time has stopped, so the finger and the mask are
    // not placed on a spot it then leaves.
    sequence.Append(
        engine::Tweens::Float(engine::Time::timeScale(), 0.0f, slowdownTime, [](float v) {
            engine::Time::setTimeScale(v);
        }).OnComplete([this] {
            if (gameManager) gameManager->EnableTimer(false);
            CalcMonsterPosition();
        }));
    if (maskBackground)
        sequence.Append(FadeTo(maskBackground.get(), 0.5f, maskFadeTime).OnComplete([this] {
            if (circleMask) circleMask->gameObject()->SetActive(true);
        }));
    if (finger)
        sequence.Append(
            FadeTo(finger.get(), 1.0f, fingerFadeTime).OnComplete([this] { FingerAnimation(); }));
    sequence.AppendInterval(touchTextAnimationDelay);
    if (touchText) sequence.Append(FadeTo(touchText.get(), 1.0f, touchTextFadeTime));
    // Real time is needed here: the first step takes the time scale to 0, and the steps after it
    // would never advance on game time.
    sequence.SetUpdate(true).SetLink(gameObject());
    overlay_ = sequence;
}

// Viewport 0-1 becomes an offset from the canvas centre: on a canvas 1000 wide, x = 0.75 gives 750
// - 500 = 250.
glm::vec2 Tutorial::WorldToScreenPosition(const glm::vec3& world) const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !canvas) return {0.0f, 0.0f};
    glm::vec3 v = camera->WorldToViewportPoint(world);
    glm::vec2 size = canvas->rect().size();
    return {v.x * size.x - size.x / 2.0f, v.y * size.y - size.y / 2.0f};
}

void Tutorial::CalcMonsterPosition() {
    if (!monsterParent || monsterParent->childCount() == 0) return;
    glm::vec2 at = WorldToScreenPosition(monsterParent->GetChild(0)->position());
    if (touchText) {
        touchText->GetComponent<engine::RectTransform>()->setAnchoredPosition(at);
        // Made transparent before it is activated, so it does not flash up ahead of its fade.
        touchText->setColor(touchText->color().WithAlpha(0.0f));
        touchText->gameObject()->SetActive(true);
    }
    if (finger) {
        finger->GetComponent<engine::RectTransform>()->setAnchoredPosition(
            at + glm::vec2(0.0f, fingerOffset));
        finger->gameObject()->SetActive(true);
    }
    if (circleMask)
        circleMask->GetComponent<engine::RectTransform>()->setAnchoredPosition(
            at + glm::vec2(0.0f, circleMaskOffset));
}

void Tutorial::FingerAnimation() {
    if (!finger) return;
    engine::Transform* t = finger->transform();
    // Read after CalcMonsterPosition has placed the finger; the bob returns to this height, so its
    // loops do not drift.
    const float y = t->localPosition().y;
    engine::Sequence bob = engine::Tweens::CreateSequence();
    bob.Append(engine::Tweens::LocalMoveY(t, y + fingerMoveYDistance, fingerMoveYTime)
                   .SetEase(fingerMoveUpEase));
    bob.AppendInterval(fingerMoveYIntervalTime);
    bob.Append(engine::Tweens::LocalMoveY(t, y, fingerMoveYTime).SetEase(fingerMoveDownEase));
    bob.SetLoops(-1, engine::LoopType::Restart).SetUpdate(true).SetLink(gameObject());
}

void Tutorial::StopTutorial() {
    playing_ = false;
    // A tap while the game is still slowing down: the slowdown must not run on and
    // freeze the game after the overlay has gone.
    overlay_.Kill();
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Tweens::To<float>([group] { return group->alpha(); },
                              [group](float a) { group->setAlpha(a); }, 0.0f, stopTutorialFadeTime)
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([this] {
            // The game stays slowed or halted until the fade has ended, and only then do the timer
            // and normal speed return.
            if (gameManager) gameManager->EnableTimer(true);
            engine::Time::setTimeScale(1.0f);
            if (TimeManager* time = TimeManager::Instance()) time->EnableSlowmotion = true;
            gameObject()->SetActive(false);
        });
}
