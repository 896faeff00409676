/*
 * Runs a pooled monster from Setup through walking, answering and dying. Update moves it toward
 * the finish at the speed Acceleration picks, and stops for good once reachTarget is set. Values
 * arrive through GameManager's OnTryAnswer event: CheckValue judges them and hands a solved
 * monster to the manager. ReceiveDamage takes a life and breaks the front shield, whose event
 * calls DestroyShield; that either marks the monster defeated or has the manager deselect it. The
 * flash and the death sequence run as coroutines alongside, steered by monsterLife. Awake must run
 * before Setup, which uses the materials found there.
 */
#include "battle/BaseMonster.h"

#include <algorithm>
#include <string>

#include "battle/BattleSetup.h"
#include "battle/BattleSounds.h"
#include "battle/ColorConvert.h"
#include "battle/GameManager.h"
#include "battle/GameScreenFeedback.h"
#include "battle/Shield.h"
#include "battle/TimeManager.h"
#include "battle/UIShield.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"
#include "questions/GameRandom.h"

namespace Korvane::Cryptsum {

namespace {
constexpr const char* kEmission = "_EMISSION";
constexpr const char* kDissolveAmount = "DissolveAmount";
constexpr const char* kOutlineColor = "_Color";
constexpr const char* kThickness = "Thickness";
constexpr const char* kAlphaClip = "NewAlphaClip";
constexpr const char* kIsDefeated = "IsDefeated";

// Moves at most maxStep and lands exactly on the goal once it is within reach, so a long frame
// cannot overshoot. From z = 5 toward z = 0 with maxStep 0.02 the result is 4.98. The test for
// zero distance keeps the division below defined.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    glm::vec3 delta = to - from;
    float distance = glm::length(delta);
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + delta / distance * maxStep;
}
}  // namespace

// Looked up afresh on each use instead of cached, because the death sequence replaces the body
// material and ResetMonster puts the first one back.
engine::Material* BaseMonster::BodyMaterial() {
    return meshRenderer ? meshRenderer->material() : nullptr;
}

void BaseMonster::Awake() {
    if (meshRenderer) {
        // Own copies, so one monster's glow, outline and dissolve leave the others alone.
        std::vector<engine::Material*> mats = meshRenderer->materials();
        if (!mats.empty() && mats[0]) mats[0]->DisableKeyword(kEmission);
        // Read after materials(), so the pointers kept are this monster's own copies. Slot 0 is
        // the body, remembered so that a later life can undo the dissolve; slot 1 is the outline.
        const auto& slots = meshRenderer->sharedMaterials();
        if (slots.size() > 1) outlineMaterial = slots[1];
        if (!slots.empty()) initialMaterial = slots[0];
    }
    // The x around which a zigzag monster sways; ResetMonster reads it again for each new life.
    currentPositionX = transform()->position().x;
}

void BaseMonster::Start() {
    SubscribeToAnswers();
    lastShieldValue = -1;
    currentEngagementMultiple = 1.0f;
}

void BaseMonster::OnDestroy() {
    UnsubscribeFromAnswers();
}

// May be called from both Start and ResetMonster in either order: the flag makes the second call
// do nothing, so a value is not handled twice. With no manager yet the flag stays false, and a
// later call can still subscribe.
void BaseMonster::SubscribeToAnswers() {
    if (subscribedToAnswers_) return;
    GameManager* manager = GameManager::Instance();
    if (!manager) return;
    answerSubscription_ =
        manager->OnTryAnswer.Add(this, [this](std::int32_t value) { CheckValue(value); });
    subscribedToAnswers_ = true;
}

void BaseMonster::UnsubscribeFromAnswers() {
    if (!subscribedToAnswers_) return;
    subscribedToAnswers_ = false;
    if (GameManager* manager = GameManager::Instance())
        manager->OnTryAnswer.Remove(answerSubscription_);
}

// Prepares one life. The reset comes first because it rereads the sway centre and clears the state
// that the steps below build on; the shields come after life, level and type, since they are made
// from them.
void BaseMonster::Setup(const MonstersData& monster, const glm::vec3& finalTarget,
                        bool resetMonster) {
    if (resetMonster) ResetMonster();
    finishTarget = finalTarget;
    // Keeps the monster's own x, so it heads straight down the corridor until the near zone swaps
    // in finishTarget.
    target = glm::vec3(transform()->localPosition().x, finalTarget.y, finalTarget.z);

    // Life outside 1-5 has no outline thickness; the data checks keep it in range,
    // and the clamp keeps a bad record from reading past the table.
    monsterLife = std::clamp(monster.Life, 1, 5);
    sumLevel = monster.SumsDifficulty;
    sumType = monster.SumType;
    ability = monster.MonsterAbility;
    moveSpeed = currentSpeed = monster.MoveSpeed;
    // The speed limits are fixed for the whole life, while moveSpeed itself grows with time. A
    // MoveSpeed of 1.0 gives limits of 0.5 and 2.0.
    maxSpeed = 2.0f * monster.MoveSpeed;
    minSpeed = 0.5f * monster.MoveSpeed;
    speedTimer = 0.0f;

    if (outlineColorsData) {
        outlineColor = ToColor(outlineColorsData->ReturnOutlineColor(sumType));
        outlineDisabledColor = ToColor(outlineColorsData->ReturnDisabledOutlineColor(sumType));
    }
    if (outlineMaterial)
        outlineMaterial->SetFloat(kThickness,
                                  outlineThicknessLevel[static_cast<size_t>(monsterLife - 1)]);
    SetOutline(false);

    CreateShields();

    if (ability == Abilities::ZigZag) {
        // Flipping the sign chooses the side to start from. With centre 0 and offset 0.6 the
        // monster starts at -0.6 and sways toward 0.6; with the sign flipped it starts at 0.6 and
        // sways toward -0.6. The new sign stays in the field for later lives.
        if (GameRandom::Range(0.0f, 1.1f) < 0.5f) zigzagOffset = -zigzagOffset;
        glm::vec3 p = transform()->position();
        transform()->setPosition({currentPositionX - zigzagOffset, p.y, p.z});
        ZigZagMovement();
    }
}

// Replaces the shields with one per life. Handlers are cleared before the old shields are dropped,
// so a shield still held elsewhere cannot call back into this monster.
void BaseMonster::CreateShields() {
    for (auto& shield : shieldsList) shield->OnDestroyShield.Clear();
    shieldsList.clear();
    currentShield_.reset();
    for (std::int32_t i = 0; i < monsterLife; ++i) {
        auto shield = std::make_shared<Shield>();
        shield->Setup(sumLevel, sumType);
        shieldsList.push_back(std::move(shield));
    }
    RefreshCurrentShield();
}

// Makes the front of the list the current shield. Clearing its event first means a repeated call
// leaves one handler instead of two, which would run DestroyShield twice; it also drops handlers
// added by others.
void BaseMonster::RefreshCurrentShield() {
    if (shieldsList.empty()) return;
    currentShield_ = shieldsList.front();
    currentShield_->OnDestroyShield.Clear();
    shieldSubscription_ = currentShield_->OnDestroyShield.Add(this, [this] { DestroyShield(); });
}

// Sways without end between the start position and the opposite side. One crossing takes
// zigzagMoveTime, so there and back lasts 2.4 seconds at the default 1.2. An earlier sway is
// killed first, so two tweens never fight over x.
void BaseMonster::ZigZagMovement() {
    ZigZagSequence.Kill();
    engine::Sequence sway = engine::Tweens::CreateSequence();
    sway.Append(
        engine::Tweens::LocalMoveX(transform(), currentPositionX + zigzagOffset, zigzagMoveTime)
            .SetEase(zigzagEaseType));
    sway.SetLoops(-1, engine::LoopType::Yoyo).SetLink(gameObject());
    ZigZagSequence = sway;
}

void BaseMonster::StopZigZag() {
    if (ZigZagSequence.IsActive()) ZigZagSequence.Kill();
}

void BaseMonster::Update() {
    if (reachTarget) return;
    // Tested before the defeated check below, but a defeated monster still leaves here without a
    // victory pose. Setting reachTarget makes this run once per life.
    if (GameManager::IsGameOver) {
        if (defeated) return;
        StopZigZag();
        if (animator) animator->SetTrigger(victoryTrigger);
        SetPose(engine::FigurePose::Victory);
        reachTarget = true;
        return;
    }
    if (defeated) return;

    // The world position walks the parent chain: read it once per frame.
    const glm::vec3 position = transform()->position();
    const float z = position.z;
    // With the finish at z = 0, sudden death is requested in every frame from z = 0.5 down, and
    // the game is lost at z = 0.1. The small margin means the monster need not hit the target
    // exactly.
    if (z <= target.z + 0.5f)
        if (TimeManager* time = TimeManager::Instance()) time->SuddenDeathTime();
    if (z <= target.z + 0.1f) {
        walking = false;
        reachTarget = true;
        if (ability == Abilities::ZigZag) StopZigZag();
        if (animator) animator->SetTrigger(attackTrigger);
        SetPose(engine::FigurePose::Attack);
        if (GameManager* manager = GameManager::Instance()) manager->GameOver();
        return;
    }

    const float dt = engine::Time::deltaTime();
    // Must precede the move, since it sets both the speed and, in the near zone, the target used
    // by this frame's step.
    Acceleration(z, dt);
    if (walking) transform()->setPosition(MoveTowards(position, target, currentSpeed * dt));
    speedTimer += dt;
    // With the defaults, each 5 seconds of walking add 0.05 to moveSpeed. Only the middle zone
    // steers toward that value, and the limits from Setup still cap the result.
    if (speedTimer >= increaseSpeedTimer) {
        speedTimer = 0.0f;
        moveSpeed += increaseSpeedAmount;
    }
}

// Speeds up steadily in the far zone, eases toward moveSpeed in the middle one and slows down in
// the near one. The engagement multiple scales the limits too, so raising it can lift a slow
// monster at once: a minimum of 0.5 becomes 0.8 at a multiple of 1.6.
void BaseMonster::Acceleration(float z, float dt) {
    const float m = currentEngagementMultiple;
    if (z >= kFarZoneZ) {
        currentSpeed += acceleration * dt;
    } else if (z > kNearZoneZ) {
        // The share of the gap closed in this frame, capped at 1 so that a long frame cannot
        // overshoot. At speed 2, goal 1, rate 0.5 and dt 0.02 the share is 0.01 and the speed
        // becomes 1.99.
        float t = std::clamp(deacceleration * dt, 0.0f, 1.0f);
        currentSpeed += (moveSpeed * m - currentSpeed) * t;
    } else {
        currentSpeed -= deacceleration * dt;
        target = finishTarget;
    }
    currentSpeed = std::clamp(currentSpeed, minSpeed * m, maxSpeed * m);
}

// Each subscribed monster receives each value, but only one whose current shield is active judges
// it. A right answer does not break the shield here: the manager gets the monster, and the damage
// is done in ReceiveDamage.
void BaseMonster::CheckValue(std::int32_t value) {
    if (currentShield_ && currentShield_->IsActive) {
        TimeManager* time = TimeManager::Instance();
        if (CheckKeyboardValue(value)) {
            if (time && time->SuddenDeath()) time->SuddenDeathEnds();
            BattleSounds::Play(BattleClip::RightAnswer);
            if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
                feedback->FlashScreenFeedback(engine::Color(0.0f, 1.0f, 0.0f, 0.0f));
            if (GameManager* manager = GameManager::Instance()) manager->RemoveMonster(this, true);
            return;
        }
        // CheckKeyboardValue sets stillTyping while fewer digits are typed than the answer has, so
        // an unfinished number is not counted as a mistake.
        if (!stillTyping) {
            if (time && time->SuddenDeath()) time->SuddenDeathEnds();
            if (UIShield* list = UIShield::Instance()) list->WrongAnswer(this);
            if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
                feedback->FlashScreenFeedback(engine::Color(1.0f, 0.0f, 0.0f, 0.0f));
            ++BattleSetup::Outcome().wrong;
        }
    }
    BattleSounds::LightVibration();
}

// Adds one digit and reports whether the whole answer is now typed; needs a current shield. For
// the answer 42, a 4 gives "4" and leaves stillTyping true, then a 2 gives "42" and returns true.
// Typing 4 and 7 returns false with stillTyping false, which CheckValue treats as wrong.
bool BaseMonster::CheckKeyboardValue(std::int32_t value) {
    const std::int32_t answer = currentShield_->CurrentValue();
    // Here -1 means that no question has been seen in this life.
    if (lastShieldValue == -1) lastShieldValue = answer;
    UIShield* list = UIShield::Instance();
    if (value == -1) {
        lastDigitsLists.clear();
        if (list) list->TypeAnswer(this, "");
        return false;
    }
    // The question changed since the last digit, so digits meant for the old one are dropped.
    if (lastShieldValue != answer) {
        lastDigitsLists.clear();
        lastShieldValue = answer;
    }
    const size_t answerLength = std::to_string(answer).size();
    // A full but wrong attempt stays in the list until the next digit, which then starts a new
    // number. BattleBot::NextKey counts on this.
    if (lastDigitsLists.size() >= answerLength) lastDigitsLists.clear();
    lastDigitsLists.push_back(value);
    std::string typed;
    for (std::int32_t digit : lastDigitsLists) typed += std::to_string(digit);
    stillTyping = answerLength != typed.size();
    if (list) list->TypeAnswer(this, typed);
    // Digits only ever make a non-negative number; compare the texts so a long
    // run of digits can never overflow a conversion.
    if (typed == std::to_string(answer)) {
        lastDigitsLists.clear();
        return true;
    }
    return false;
}

// Takes one life. monsterLife drops before the coroutine starts, because the coroutine later reads
// it to choose between walking on and dying.
void BaseMonster::ReceiveDamage() {
    isShieldOpen = false;
    monsterLife -= 1;
    // The table is indexed by life minus one, so going from 3 lives to 2 picks entry 1, 0.03. At
    // zero lives the index would wrap around, hence the test.
    if (monsterLife > 0 && outlineMaterial)
        outlineMaterial->SetFloat(kThickness,
                                  outlineThicknessLevel[static_cast<size_t>(monsterLife - 1)]);
    if (animator) animator->SetTrigger(knockbackTrigger);
    SetPose(engine::FigurePose::Knockback);
    StartCoroutine(DamageMonsterFeedback());
    ++BattleSetup::Outcome().shields;

    // Held here: breaking the shield drops it from the list while its event runs.
    if (std::shared_ptr<Shield> broken = currentShield_) broken->DestroyShield();
    // Only after the broken shield has left the list, as this takes whatever is at the front.
    if (monsterLife > 0) RefreshCurrentShield();

    if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
        feedback->ReceiveDamageVFX(transform(), sumType);
    BattleSounds::DefaultVibration();
}

// Handler for the current shield's event. The local pointer keeps the shield alive while it is
// taken out of the list and its handler is removed. The last shield defeats the monster; otherwise
// the manager clears the selection.
void BaseMonster::DestroyShield() {
    if (!currentShield_) return;
    std::shared_ptr<Shield> broken = currentShield_;
    broken->OnDestroyShield.Remove(shieldSubscription_);
    std::erase(shieldsList, broken);
    currentShield_.reset();
    walking = true;
    isShieldOpen = false;
    SetOutline(false);
    if (shieldsList.empty()) {
        DestroyMonster();
    } else if (GameManager* manager = GameManager::Instance()) {
        manager->DeselecteMonster();
    }
}

// Ends the monster's part in play at once, while its visible death is still running in the
// coroutine. It stops receiving values, and layer 0 takes it out of picking. It counts as beaten
// here and as killed only after the dissolve.
void BaseMonster::DestroyMonster() {
    UnsubscribeFromAnswers();
    defeated = true;
    ++BattleSetup::Outcome().beaten;
    if (ability == Abilities::ZigZag) StopZigZag();
    gameObject()->setLayer(0);
}

engine::Routine BaseMonster::DamageMonsterFeedback() {
    BattleSounds::Play(BattleClip::Damage);
    if (engine::Material* body = BodyMaterial()) body->EnableKeyword(kEmission);
    co_await engine::WaitForSeconds(flashColorTime);
    if (engine::Material* body = BodyMaterial()) body->DisableKeyword(kEmission);
    // Read after the flash, so it reflects the lives left at that moment. Awaiting the death
    // sequence keeps it within this same routine.
    if (monsterLife <= 0) {
        co_await MonsterDeathSequence();
    } else {
        if (animator) animator->SetTrigger(walkTrigger);
        SetPose(engine::FigurePose::Walk);
    }
}

engine::Routine BaseMonster::MonsterDeathSequence() {
    if (animator) animator->SetBool(kIsDefeated, true);
    SetPose(engine::FigurePose::Defeated);
    BattleSounds::Play(BattleClip::MonsterDeath);
    co_await engine::WaitForSecondsRealtime(delayBeforeDeath);

    MonsterScream();
    if (outlineMaterial) outlineMaterial->SetFloat(kAlphaClip, 1.0f);
    if (mummyEyes) mummyEyes->SetActive(false);
    // A clone, so that the dissolve amount written below affects this monster alone and not others
    // using the same template material.
    if (meshRenderer && dissolveShaderMaterial)
        meshRenderer->setMaterial(dissolveShaderMaterial->Clone());
    if (dissolveParticles) dissolveParticles->Play();

    float elapsed = 0.0f;
    // Raises the dissolve amount in step with time: with dissolveTime 1 and frames of 0.25 seconds
    // it writes 0, 0.25, 0.5 and 0.75.
    while (elapsed < dissolveTime) {
        if (engine::Material* body = BodyMaterial())
            body->SetFloat(kDissolveAmount, dissolveTime > 0.0f ? elapsed / dissolveTime : 1.0f);
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds(0.5f);

    // Counted before the event, so listeners already see the new total. Deactivation comes last,
    // leaving the object ready for ResetMonster; the sibling order puts dead monsters at the end
    // and revived ones at the front.
    ++BattleSetup::Outcome().killed;
    OnMonsterDie.Invoke();
    transform()->SetAsLastSibling();
    gameObject()->SetActive(false);
}

void BaseMonster::MonsterScream() {
    BattleClip clip = BattleClip::MonsterSumDeathScream;
    switch (sumType) {
        case SumsType::Subtraction:
            clip = BattleClip::MonsterSubtractionDeathScream;
            break;
        case SumsType::Division:
            clip = BattleClip::MonsterDivisionDeathScream;
            break;
        case SumsType::Multiplication:
            clip = BattleClip::MonsterMultiplicationDeathScream;
            break;
        case SumsType::Exponential:
            clip = BattleClip::MonsterExponentialDeathScream;
            break;
        default:
            break;
    }
    BattleSounds::Play(clip, true);
}

// Pushes the monster back, toward larger z, by the force for each selected monster beyond the
// first. With force 1 and three monsters, z = 4 becomes 6, or 5 if the spawn is at 5. Taking the
// minimum and maximum lets the two borders come in either order.
void BaseMonster::MultipleSelectionShockwave(int monsterAmount, float spawnPosition,
                                             float finishPosition) {
    if (monsterAmount <= 1 || defeated) return;
    glm::vec3 p = transform()->position();
    float z = p.z + multipleSelectionShockwaveForce * static_cast<float>(monsterAmount - 1);
    p.z = std::clamp(z, std::min(finishPosition, spawnPosition),
                     std::max(finishPosition, spawnPosition));
    transform()->setPosition(p);
}

void BaseMonster::SetOutline(bool enable) {
    if (outlineMaterial)
        outlineMaterial->SetColor(kOutlineColor, enable ? outlineColor : outlineDisabledColor);
}

void BaseMonster::ClearKeyboardPreviousInput() {
    lastDigitsLists.clear();
}

void BaseMonster::CloseShield() {
    if (currentShield_ && isShieldOpen) {
        isShieldOpen = false;
        SetOutline(false);
    }
}

// A broken shield leaves no current one, so the next in the list is taken up first. The flag keeps
// repeated calls from vibrating again.
void BaseMonster::OpenShield() {
    if (!currentShield_ && !shieldsList.empty()) RefreshCurrentShield();
    if (!isShieldOpen) {
        isShieldOpen = true;
        SetOutline(true);
        BattleSounds::LightVibration();
    }
}

// Three monsters at 0.2 each give 3 * 0.2 + 1 = 1.6; disabling returns to 1. Acceleration applies
// the value from the next frame on.
void BaseMonster::MultipleSelectionSpeed(bool enable, float engagementMultiple, int monsterAmount) {
    currentEngagementMultiple =
        enable ? static_cast<float>(monsterAmount) * engagementMultiple + 1.0f : 1.0f;
}

void BaseMonster::SetPose(engine::FigurePose pose) {
    if (meshRenderer) meshRenderer->setFigurePose(pose);
}

// Undoes what the last life and its death sequence left behind: layer, pose, body material, alpha
// clip, eyes and typed digits. Lives, speeds and shields are left to Setup.
void BaseMonster::ResetMonster() {
    defeated = false;
    reachTarget = false;
    gameObject()->setLayer(kMonsterLayer);
    lastShieldValue = -1;
    lastDigitsLists.clear();
    stillTyping = false;
    currentEngagementMultiple = 1.0f;
    // The object must already stand at its new spawn place, since this becomes the centre of the
    // sway.
    currentPositionX = transform()->position().x;
    walking = true;
    isShieldOpen = false;
    currentShield_.reset();
    if (animator) animator->SetBool(kIsDefeated, false);
    // A monster back from the pool walks: its figure must not keep the pose it
    // died in.
    SetPose(engine::FigurePose::Walk);
    if (outlineMaterial) outlineMaterial->SetFloat(kAlphaClip, 0.5f);
    if (mummyEyes) mummyEyes->SetActive(true);
    if (meshRenderer && initialMaterial) {
        meshRenderer->setMaterial(initialMaterial);
        initialMaterial->DisableKeyword(kEmission);
        initialMaterial->SetFloat(kDissolveAmount, 0.0f);
    }
    gameObject()->SetActive(true);
    transform()->SetAsFirstSibling();
    // After the object is active again: its Start has run in an earlier life, so the
    // answer subscription is renewed here.
    SubscribeToAnswers();
}

}  // namespace Korvane::Cryptsum
