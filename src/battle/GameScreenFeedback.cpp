/*
 * Runs the battle's full-screen effects. Update recolours the tint each frame from the monsters'
 * distances, until FlashScreenFeedback sets flashVFX and lends the image to its sequence; the
 * completion callback gives it back. Starting sudden death shows the banner and launches a
 * coroutine that asks TimeManager after each real second whether to go on, and ends sudden death
 * itself when the count runs out. The remaining calls pass straight on to the lightning, camera
 * and key animations.
 */
#include "battle/GameScreenFeedback.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "battle/BaseMonster.h"
#include "battle/InterfaceKeyboardAnimation.h"
#include "battle/MonsterSpawner.h"
#include "battle/TimeManager.h"
#include "battle/UILightningVFX.h"
#include "engine/GameObject.h"
#include "engine/Sequence.h"
#include "engine/Tweens.h"

using Korvane::Cryptsum::TimeManager;

engine::Ref<GameScreenFeedback> GameScreenFeedback::instance;

GameScreenFeedback* GameScreenFeedback::Instance() {
    return instance.get();
}

void GameScreenFeedback::Awake() {
    if (GameScreenFeedback* old = instance.get(); old && old != this) {
        engine::Destroy(this);
        return;
    }
    instance = engine::Ref<GameScreenFeedback>(this);
    keyboardArrayLenght = static_cast<int>(keyboardKeysArray.size());
}

void GameScreenFeedback::OnDestroy() {
    // A duplicate destroyed from Awake also comes through here, and must not clear the reference
    // to the surviving instance.
    if (instance.get() == this) instance.reset();
}

void GameScreenFeedback::Update() {
    // During a flash the sequence owns the tint; writing here would overwrite its alpha every
    // frame.
    if (!monsterSpawner || !screenFeedback || flashVFX) return;
    // The danger follows the nearest monster still fighting: a defeated one
    // (dissolving before it leaves the pool) no longer threatens, and with none
    // left the tint is gone.
    float d = -1.0f;
    for (const auto& monster : monsterSpawner->monsters) {
        const Korvane::Cryptsum::BaseMonster* m = monster.get();
        if (!m || m->defeated || !m->gameObject()->activeInHierarchy()) continue;
        const float to = glm::distance(m->transform()->position(), monsterSpawner->FinishPosition);
        // The negative start value means no monster measured yet, so the first distance is taken
        // as it is.
        if (d < 0.0f || to < d) d = to;
    }
    // With the default limits 4 and 1, a monster at 2.5 gives (2.5 - 4) / (1 - 4) = 0.5. Equal
    // limits would divide by zero, so the tint then stays clear.
    float a = 0.0f;
    if (d >= 0.0f && minDistance != maxDistance)
        a = std::clamp((d - maxDistance) / (minDistance - maxDistance), 0.0f, 1.0f);
    screenFeedback->setColor(engine::Color(0.4f, 0.0f, 0.0f, a));
}

void GameScreenFeedback::FlashScreenFeedback(const engine::Color& flashColor) {
    engine::Image* tint = screenFeedback.get();
    if (!tint) return;
    flashVFX = true;
    tint->setColor(flashColor);
    auto get = [tint] { return tint->color(); };
    auto set = [tint](engine::Color c) { tint->setColor(c); };
    engine::Sequence flash = engine::Tweens::CreateSequence();
    flash.Append(engine::Tweens::ToAlpha(get, set, 1.0f, screenFlashTime * 0.5f)
                     .SetEase(screenFlashEaseType));
    flash.Append(engine::Tweens::ToAlpha(get, set, 0.0f, screenFlashTime * 0.5f)
                     .SetEase(screenFlashEaseType));
    flash.OnComplete([this, tint] {
        tint->setColor(engine::Color(0.4f, 0.0f, 0.0f, 0.0f));
        flashVFX = false;
    });
    flash.SetTarget(tint).SetLink(gameObject());
}

void GameScreenFeedback::ReceiveDamageVFX(engine::Transform* monsterTransform,
                                          Korvane::Cryptsum::MonstersData::SumsType sumType) {
    if (lightningVFX) lightningVFX->StartLightningVFX(monsterTransform, sumType);
}

void GameScreenFeedback::SuddenDeathStartsAnimation() {
    if (engine::Image* banner = suddenDeath.get()) {
        // A zoom left from an earlier start would go on writing the scale set below.
        engine::Tweens::Kill(banner->transform());
        banner->transform()->setLocalScale(glm::vec3(reducedMotion ? 1.0f : 0.0f));
        banner->gameObject()->SetActive(true);
        if (!reducedMotion)
            engine::Tweens::Scale(banner->transform(), 1.0f, suddenDeathStartsTime)
                .SetEase(suddenDeathStartsEase)
                .SetUpdate(true);
    }
    StartCoroutine(SuddenDeathCountdown());
}

engine::Routine GameScreenFeedback::SuddenDeathCountdown() {
    int n = 30;
    // Shows 30 at once and 0 after thirty waits; 0 stays for one more wait before n drops to -1
    // and ends sudden death.
    while (true) {
        if (suddenDeathText) suddenDeathText->setText(std::to_string(n));
        co_await engine::WaitForSecondsRealtime(1.0f);
        TimeManager* time = TimeManager::Instance();
        // Sudden death may have ended during the wait; leaving here avoids ending it a second
        // time.
        if (!time || !time->SuddenDeath()) co_return;
        --n;
        if (n < 0) {
            time->SuddenDeathEnds();
            co_return;
        }
    }
}

void GameScreenFeedback::SuddenDeathEndsAnimation() {
    engine::Image* banner = suddenDeath.get();
    if (!banner) return;
    auto get = [banner] { return banner->color(); };
    auto set = [banner](engine::Color c) { banner->setColor(c); };
    engine::Tweens::ToAlpha(get, set, 0.0f, suddenDeathEndsTime)
        .SetEase(suddenDeathEndsEase)
        .SetUpdate(true)
        .SetTarget(banner)
        .OnComplete([banner] {
            banner->gameObject()->SetActive(false);
            // Opaque red comes back once the banner is hidden, because the next start resets only
            // its scale and would otherwise show it at zero alpha.
            banner->setColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
        });
}

void GameScreenFeedback::ScreenShake(float duration, float strength, float vibrato) {
    if (mainCamera && !reducedMotion)
        engine::Tweens::ShakePosition(mainCamera.get(), duration, strength, vibrato);
}

void GameScreenFeedback::KeyboardFlash(float flashIntervalTime) {
    for (auto& key : keyboardKeysArray)
        if (key) key->ButtonFlash(flashIntervalTime);
}
