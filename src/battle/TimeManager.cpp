/*
 * StartSlowMotion lowers the time scale and Update raises it back to 1. SuddenDeathTime takes the
 * scale over with the freeze_ tween, and SuddenDeathEnds hands it back. EnableSlowmotion decides
 * who is in control: while it is false, neither Update nor StartSlowMotion touches the scale.
 */
#include "battle/TimeManager.h"

#include <algorithm>

#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "battle/GameScreenFeedback.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tweens.h"

namespace Korvane::Cryptsum {

engine::Ref<TimeManager> TimeManager::instance;

TimeManager* TimeManager::Instance() {
    return instance.get();
}

void TimeManager::Awake() {
    if (TimeManager* old = instance.get(); old && old != this) engine::Destroy(old->gameObject());
    instance = engine::Ref<TimeManager>(this);
}

void TimeManager::OnDestroy() {
    // The older manager may be destroyed after the newer has registered, and must not clear that
    // registration.
    if (instance.get() == this) instance.reset();
}

void TimeManager::Start() {
    // StartSlowMotion changes the working values, so the configured ones are saved here to be
    // restored later.
    starterTime = slowmotionTime;
    starterSpeed = slowmotionSpeed;
}

void TimeManager::Update() {
    if (!EnableSlowmotion) return;
    // Unscaled time keeps the recovery steady however slow the game runs: from 0.1 with a
    // slowmotionTime of 2, reaching 1 takes 1.8 real seconds.
    float scale =
        engine::Time::timeScale() + (1.0f / slowmotionTime) * engine::Time::unscaledDeltaTime();
    engine::Time::setTimeScale(std::clamp(scale, 0.0f, 1.0f));
}

void TimeManager::StartSlowMotion() {
    if (!EnableSlowmotion) return;
    if (engine::Time::timeScale() < 1.0f) {
        // A banner while the last slow motion still recovers: shallower and shorter.
        slowmotionTime -= 0.5f;
        // From 2.0 and 0.1, a call during recovery gives 1.5 and 0.15.
        slowmotionSpeed += 0.05f;
        if (slowmotionTime < 1.0f) {
            slowmotionTime = 1.0f;
            slowmotionSpeed = 2.0f;
            engine::Time::setTimeScale(2.0f);
        } else {
            engine::Time::setTimeScale(slowmotionSpeed);
        }
    } else {
        slowmotionTime = starterTime;
        slowmotionSpeed = starterSpeed;
        engine::Time::setTimeScale(starterSpeed);
    }
}

void TimeManager::SuddenDeathTime() {
    // The count blocks a second sudden death until SuddenDeathReset zeroes it, even after the
    // first has ended.
    if (suddenDeathCount > 0 || suddenDeath_) return;
    // Too late once the run is lost (another monster reached the finish first).
    if (GameManager::IsGameOver) return;
    // Otherwise Update would keep raising the scale against the freeze.
    EnableSlowmotion = false;
    suddenDeath_ = true;
    freeze_.Kill();
    freeze_ = engine::Tweens::Float(engine::Time::timeScale(), 0.0f, suddenDeathTime,
                                    [](float v) { engine::Time::setTimeScale(v); })
                  .SetUpdate(true)
                  .SetLink(gameObject());
    if (GameManager* manager = GameManager::Instance()) manager->EnableTimer(false);
    ++suddenDeathCount;
    ++BattleSetup::Outcome().suddenDeaths;
    if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
        feedback->SuddenDeathStartsAnimation();
    if (GameManager* manager = GameManager::Instance())
        manager->DisableKeyboardPanelAndCurrentSelection();
}

void TimeManager::SuddenDeathEnds() {
    suddenDeath_ = false;
    // An answer within the freeze's first moments must not leave it running on to 0.
    freeze_.Kill();
    engine::Time::setTimeScale(1.0f);
    EnableSlowmotion = true;
    if (GameManager* manager = GameManager::Instance()) manager->EnableTimer(true);
    if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
        feedback->SuddenDeathEndsAnimation();
}

void TimeManager::SuddenDeathReset() {
    suddenDeathCount = 0;
    engine::Time::setTimeScale(1.0f);
}

}  // namespace Korvane::Cryptsum
