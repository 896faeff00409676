/*
 * Drives a room from its countdown to its end panel. When the countdown completes, spawning, the
 * timer and the host's run begin. Picked monsters gather in multipleMonstersList; the first key
 * locks that selection, and RemoveMonster moves each answered one to multipleQuestionsAnsweredList
 * until the locked number is reached, when all of them take damage and the selection is emptied.
 * GameOver and GameWin shut each other out through IsGameOver and roomWon_, record the outcome,
 * then start coroutines that show the panels and report to the level host.
 */
#include "battle/GameManager.h"

#include <algorithm>
#include <string>

#include "battle/BaseMonster.h"
#include "battle/BattleSetup.h"
#include "battle/BattleSounds.h"
#include "battle/Controller.h"
#include "battle/GameScreenFeedback.h"
#include "battle/MonsterSpawner.h"
#include "battle/ParallaxMaterial.h"
#include "battle/Shield.h"
#include "battle/TimeManager.h"
#include "battle/Tutorial.h"
#include "battle/UIShield.h"
#include "engine/Camera.h"
#include "engine/RenderSettings.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"

namespace Korvane::Cryptsum {

engine::Ref<GameManager> GameManager::instance;
bool GameManager::GameStarted = false;
bool GameManager::IsGameOver = false;

GameManager* GameManager::Instance() {
    return instance.get();
}

// The two flags are static and the outcome is process-wide, so they outlive the scene; without
// this reset a new room would start with the last one's ending and figures.
void GameManager::Awake() {
    if (GameManager* old = instance.get(); old && old != this) engine::Destroy(old->gameObject());
    instance = engine::Ref<GameManager>(this);
    GameStarted = false;
    IsGameOver = false;
    BattleSetup::Outcome() = BattleOutcome{};
}

void GameManager::OnDestroy() {
    // An older manager may be destroyed after a newer one has registered itself; the check keeps
    // it from clearing the newer one's entry.
    if (instance.get() == this) instance.reset();
}

void GameManager::Start() {
    if (controller)
        controller->SelectTarget.Add(
            this, [this](engine::GameObject* target) { OnSelectTarget(target); });
    engine::RenderSettings::setFogDensity(fogDensity);
    ResetCountdown(3);
    MultipleSelection(true);
    // The room of the run shows from the countdown on; the name comes when play begins.
    if (levelRoomText) {
        BattleLevelHost& host = BattleSetup::Host();
        levelRoomText->setText(
            RoomLabel(host.ReturnLevelMode(), host.ReturnRoomNumber(), host.ReturnRoomTotal()));
    }
}

void GameManager::Update() {
    // The timer stops for good once the room is over, whatever resumes it later (a
    // wave banner or a sudden death that ends after the run did).
    if (!startTimer || IsGameOver || roomWon_) return;
    // Unscaled time keeps slowed or frozen time from lowering the score. The display drops the
    // fraction: 12.9 shows as 12.
    levelTimer += engine::Time::unscaledDeltaTime();
    if (levelTimerText) levelTimerText->setText(std::to_string(WholeSeconds()));
}

void GameManager::EnableTimer(bool enable) {
    startTimer = enable;
}

bool GameManager::IsSelected(const BaseMonster* monster) const {
    return std::any_of(multipleMonstersList.begin(), multipleMonstersList.end(),
                       [monster](const engine::Ref<BaseMonster>& m) { return m.get() == monster; });
}

// Toggles a monster in the selection: a second pick takes it out again. Once a key has locked the
// selection, picks no longer change it.
void GameManager::OnSelectTarget(engine::GameObject* target) {
    TimeManager* time = TimeManager::Instance();
    // Comes before the lock check, so during sudden death a pick brings the keyboard back even
    // while the selection is locked.
    if (time && time->SuddenDeath() && keyboardPanel) keyboardPanel->SetActive(true);
    if (lockMultipleSelection || !target) return;
    auto* monster = target->GetComponent<BaseMonster>();
    if (!monster) return;
    if (IsSelected(monster)) {
        RemoveMonster(monster, false);
    } else {
        // With the default limit of 4, a fifth pick is ignored and the four already chosen stay.
        if (static_cast<int>(multipleMonstersList.size()) < maxMonstersSelectables)
            AddMonster(monster);
        if (Tutorial* t = tutorial.get(); t && !t->TouchedMonster) {
            t->TouchedMonster = true;
            if (t->TutorialIsPlaying()) t->StopTutorial();
        }
    }
    // The current monster is the earliest pick still in the list, so removing the first of several
    // hands the role to the next.
    if (!multipleMonstersList.empty()) currentMonster_ = multipleMonstersList.front();
}

void GameManager::AddMonster(BaseMonster* monster) {
    multipleMonstersList.emplace_back(monster);
    monster->SetOutline(true);
    if (UIShield* list = UIShield::Instance()) list->AddSum(monster);
}

// Handles both ways out of the selection. Without an answer the monster is just deselected; with
// one it moves to the answered list and keeps its outline until the whole selection is resolved.
// The monster must not be null.
void GameManager::RemoveMonster(BaseMonster* monster, bool questionAsnwered) {
    // Entries whose monster no longer exists are swept out along with the one asked for.
    std::erase_if(multipleMonstersList, [monster](const engine::Ref<BaseMonster>& m) {
        return !m || m.get() == monster;
    });
    if (!questionAsnwered) {
        monster->SetOutline(false);
        if (UIShield* list = UIShield::Instance()) list->RemoveSum(monster);
        return;
    }
    ++BattleSetup::Outcome().right;
    if (multipleMonstersList.empty())
        currentMonster_.reset();
    else
        currentMonster_ = multipleMonstersList.front();
    multipleQuestionsAnsweredList.emplace_back(monster);
    if (UIShield* list = UIShield::Instance()) list->AnswerSum(monster);

    // Until the last answer arrives nobody is hurt. With three monsters locked, the first two
    // answers stop here and the third goes on to the damage.
    if (static_cast<int>(multipleQuestionsAnsweredList.size()) != currentLockedAmountMultiSelection)
        return;
    // The whole locked selection is answered: every one of them loses a shield, in
    // answer order, then the corridor is pushed back and the selection starts over.
    const auto answered = multipleQuestionsAnsweredList;
    for (const auto& m : answered)
        if (m) m->ReceiveDamage();
    // The locked number is passed on before the selection is cleared, as the strength of the
    // answer given.
    if (monsterSpawner)
        monsterSpawner->MultipleSelectionShockwave(currentLockedAmountMultiSelection);
    MultipleSelection(false);
}

void GameManager::LockMultipleSelection(bool lockSelection) {
    lockMultipleSelection = lockSelection;
    if (lockSelection) {
        for (auto& m : multipleMonstersList)
            if (m)
                m->currentEngagementMultiple =
                    engagementMultiple * static_cast<float>(currentLockedAmountMultiSelection) +
                    1.0f;
        return;
    }
    // Both lists are reset, because monsters already answered have left the first one but still
    // carry the raised multiplier.
    for (auto& m : multipleMonstersList)
        if (m) m->currentEngagementMultiple = 1.0f;
    for (auto& m : multipleQuestionsAnsweredList)
        if (m) m->currentEngagementMultiple = 1.0f;
}

// Passing false drops the whole selection, then falls through to the enabling part, so the player
// can pick again at once. Passing true leaves the two lists alone and only closes the current
// monster's shield.
void GameManager::MultipleSelection(bool enable) {
    if (!enable) {
        for (auto& m : multipleMonstersList)
            if (m) m->SetOutline(false);
        for (auto& m : multipleQuestionsAnsweredList)
            if (m) m->SetOutline(false);
        // Must run before the lists are cleared: it walks them to put the multipliers back to 1.
        LockMultipleSelection(false);
        multipleMonstersList.clear();
        multipleQuestionsAnsweredList.clear();
        currentMonster_.reset();
        if (UIShield* list = UIShield::Instance()) list->ActivateMultipleSelection(false);
    }
    // Finds nothing after a disable, which has already reset the current monster.
    if (BaseMonster* m = currentMonster_.get()) m->CloseShield();
    currentMonster_.reset();
    if (UIShield* list = UIShield::Instance()) list->ActivateMultipleSelection(true);
}

// The first key of an attempt freezes the selection and its size, then goes out to the OnTryAnswer
// listeners like those after it. With no monster selected the key is dropped.
void GameManager::OnClickKey(std::int32_t keyNumber) {
    // After the run or the room has ended no key may still break a shield.
    if (IsGameOver || roomWon_) return;
    if (!lockMultipleSelection) {
        if (multipleMonstersList.empty()) return;
        // Stored before the lock, which computes the multipliers from it.
        currentLockedAmountMultiSelection = static_cast<int>(multipleMonstersList.size());
        LockMultipleSelection(true);
    }
    OnTryAnswer.Invoke(keyNumber);
}

// Typed input is cleared first, while the lists still hold the monsters; MultipleSelection(false)
// empties them.
void GameManager::DisableKeyboardPanelAndCurrentSelection() {
    if (keyboardPanel) keyboardPanel->SetActive(false);
    for (auto& m : multipleMonstersList)
        if (m) m->ClearKeyboardPreviousInput();
    for (auto& m : multipleQuestionsAnsweredList)
        if (m) m->ClearKeyboardPreviousInput();
    MultipleSelection(false);
}

// Leaves the text transparent and at zero scale, the state from which the countdown tweens fade
// and grow it.
void GameManager::ResetCountdown(int countdown) {
    engine::Text* text = startCountdownText.get();
    if (!text) return;
    text->setColor(text->color().WithAlpha(0.0f));
    text->setText(countdown <= 0 ? std::string("Survive!") : std::to_string(countdown));
    text->transform()->setLocalScale(glm::vec3(0.0f));
}

void GameManager::StartLevelCountdownAnimation() {
    countdown_ = 3;
    ResetCountdown(countdown_);
    engine::Sequence sequence = engine::Tweens::CreateSequence();
    if (engine::Text* text = startCountdownText.get()) {
        sequence.Append(engine::Tweens::ToAlpha([text] { return text->color(); },
                                                [text](engine::Color c) { text->setColor(c); },
                                                1.0f, countdownFadeAndZoomTime)
                            .SetEase(countdownFadeEaseType)
                            .SetTarget(text));
        sequence.Join(engine::Tweens::Scale(text->transform(), 1.0f, countdownFadeAndZoomTime)
                          .SetEase(countdownZoomEaseType));
    } else {
        // Without a text the interval keeps the same pace, so the room still starts on time.
        sequence.AppendInterval(countdownFadeAndZoomTime);
    }
    // Four loops show 3, 2, 1 and "Survive!"; at the default 0.8 seconds each, play begins after
    // 3.2 seconds.
    sequence.SetLoops(4, engine::LoopType::Restart);
    sequence.OnStepComplete([this] {
        --countdown_;
        ResetCountdown(countdown_);
    });
    // The header is filled after StartRun, so it shows the room number and total the host gives
    // once the run has begun.
    sequence.OnComplete([this] {
        if (monsterSpawner) monsterSpawner->StartSpawn();
        levelTimer = 0.0f;
        startTimer = true;
        BattleSetup::Host().StartRun();
        GameStarted = true;
        SetHeaderInfo();
    });
    sequence.SetLink(gameObject());
}

void GameManager::SetHeaderInfo() {
    BattleLevelHost& host = BattleSetup::Host();
    if (levelNameText) levelNameText->setText(host.ReturnLevelName());
    if (levelRoomText)
        levelRoomText->setText(
            RoomLabel(host.ReturnLevelMode(), host.ReturnRoomNumber(), host.ReturnRoomTotal()));
}

std::string GameManager::RoomLabel(LevelSettingsData::Mode mode, std::int32_t room,
                                   std::int32_t total) {
    // A total below 1 has to leave here, as std::clamp needs its upper bound to be no less than
    // its lower. Past it, room 5 of 3 reads "Room 3 / 3".
    if (mode == LevelSettingsData::Mode::Survival || total < 1) return {};
    return "Room " + std::to_string(std::clamp(room, 1, total)) + " / " + std::to_string(total);
}

// Seconds come from the timer and the other figures from the outcome, so it works whether or not
// the room has ended. Texts that are not set are skipped.
void GameManager::SetRoomStats() {
    const BattleOutcome& outcome = BattleSetup::Outcome();
    auto set = [](const engine::Ref<engine::Text>& text, int value, const char* caption) {
        if (text)
            text->setText("<size=170%><b>" + std::to_string(value) + "</b></size>\n" + caption);
    };
    for (const RoomStatsTexts& texts : roomStatsTexts) {
        set(texts.seconds, WholeSeconds(), "seconds");
        set(texts.right, outcome.right, "right");
        set(texts.wrong, outcome.wrong, "wrong");
        set(texts.beaten, outcome.beaten, "beaten");
    }
}

// With three marks and 2 earned, the first two grow in after 0.35 and 0.7 seconds at the default
// reveal time, and the third stands at full size in the missed colour.
void GameManager::ShowStars(std::int32_t earned) {
    for (size_t i = 0; i < levelStars.size(); ++i) {
        engine::Text* star = levelStars[i].get();
        if (!star) continue;
        // The mark's parent may be inactive until there is a result to show.
        if (engine::Transform* parent = star->transform()->parent())
            parent->gameObject()->SetActive(true);
        const bool got = static_cast<std::int32_t>(i) < earned;
        star->setColor(got ? starEarnedColor : starMissedColor);
        if (!got) {
            star->transform()->setLocalScale(glm::vec3(1.0f));
            continue;
        }
        // Earned stars grow in one by one, in real time: the panel may show
        // while time is still slowed.
        star->transform()->setLocalScale(glm::vec3(0.0f));
        engine::Tweens::Scale(star->transform(), 1.0f, 0.3f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(starRevealTime * static_cast<float>(i + 1))
            .SetUpdate(true)
            .SetTarget(star);
    }
}

void GameManager::GameOver() {
    if (IsGameOver || roomWon_) return;  // a second monster at the finish changes nothing
    // A monster crossing the sudden-death mark and the finish in one frame
    // would leave time frozen, and the scaled wait for the panel below would
    // never end.
    if (TimeManager* time = TimeManager::Instance(); time && time->SuddenDeath())
        time->SuddenDeathEnds();
    IsGameOver = true;
    startTimer = false;
    if (gameplayCanvas) gameplayCanvas->SetActive(false);
    if (flashlightAnimator) flashlightAnimator->SetTrigger("Idle");
    ParallaxMaterial::StopParallax = true;
    BattleOutcome& outcome = BattleSetup::Outcome();
    outcome.finished = true;
    outcome.won = false;
    // Taken after the timer has stopped, so the recorded seconds match what the panels show later.
    outcome.seconds = WholeSeconds();
    StartCoroutine(GameOverSequence());
}

engine::Routine GameManager::GameOverSequence() {
    co_await engine::WaitForSeconds(delayBeforeAnimation);
    GameOverPanel();
}

// Only Survival scores a lost room; in the other modes the panel shows the room's figures and the
// host is told nothing.
void GameManager::GameOverPanel() {
    SetRoomStats();
    if (gameOverPanel) gameOverPanel->SetActive(true);
    BattleLevelHost& host = BattleSetup::Host();
    if (host.ReturnLevelMode() != LevelSettingsData::Mode::Survival) return;
    host.AddRoomScore(WholeSeconds());
    host.ChangeLevelScore();
    host.CompleteLevel();
    StartCoroutine(SetScoreSequence());
}

// Ignored once the room is lost, just as GameOver is once it is won: the first ending stands.
void GameManager::GameWin() {
    if (roomWon_ || IsGameOver) return;
    roomWon_ = true;
    if (GameScreenFeedback* feedback = GameScreenFeedback::Instance())
        feedback->gameObject()->SetActive(false);
    if (gameplayCanvas) gameplayCanvas->SetActive(false);
    startTimer = false;
    BattleOutcome& outcome = BattleSetup::Outcome();
    outcome.finished = true;
    outcome.won = true;
    outcome.seconds = WholeSeconds();
    StartCoroutine(GameWinSequence());
}

engine::Routine GameManager::GameWinSequence() {
    // Waits in real time, so a win while time is slowed does not hold up the panel.
    co_await engine::WaitForSecondsRealtime(delayBeforeAnimation);
    SetRoomStats();
    if (gameWinPanel) gameWinPanel->SetActive(true);
    BattleLevelHost& host = BattleSetup::Host();
    // The room's score is handed over before the host is asked whether the level is over, so the
    // closing calls already include it.
    host.AddRoomScore(WholeSeconds());
    BattleSounds::Play(BattleClip::WinLevelCelebration);
    if (host.IsLevelOver()) {
        host.ChangeLevelScore();
        host.CompleteLevel();
        if (mainCamera)
            if (auto* camera = mainCamera->GetComponent<engine::Camera>())
                camera->setBackgroundColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        if (doorAnimator) doorAnimator->SetTrigger("Open");
        BattleSounds::Play(BattleClip::DoorOpening);
        // The level's last room shows its score, best and rank on the win panel.
        co_await SetScoreSequence();
        co_return;
    }
    if (doorAnimator) doorAnimator->SetTrigger("Open");
    BattleSounds::Play(BattleClip::DoorOpening);
    // More rooms follow: the door gets a real second to open before the camera moves forward.
    co_await engine::WaitForSecondsRealtime(1.0f);
    if (mainCamera)
        engine::Tweens::MoveZ(mainCamera->transform(), 9.6f, cameraMovingTime)
            .SetEase(cameraMoveEaseType);
}

// Reads the old rank before any waiting, so SetScoreText can compare it with the new one. Only a
// strictly better time is a high score: against a stored best of 40, 41 is one and 40 is not. In
// that case the texts wait until the host's record log has finished.
engine::Routine GameManager::SetScoreSequence() {
    BattleLevelHost& host = BattleSetup::Host();
    lastRank = host.ReturnPlayerRank(false);
    const std::int32_t s = WholeSeconds();
    const bool highScore = host.ReturnLevelMaxScore() < s;
    if (highScore)
        co_await engine::WaitUntil([] { return BattleSetup::Host().LogRecordFinished(); });
    SetScoreText(highScore);
}

// On a high score the new seconds are shown as the best directly, without asking the host for its
// stored value.
void GameManager::SetScoreText(bool highScore) {
    BattleLevelHost& host = BattleSetup::Host();
    const std::int32_t s = WholeSeconds();
    if (levelScoreText) {
        if (engine::Transform* parent = levelScoreText->transform()->parent())
            parent->gameObject()->SetActive(true);
        levelScoreText->setText("Score\n" + std::to_string(s));
    }
    if (highScore) {
        if (levelHighScoreText) levelHighScoreText->setText("High\n" + std::to_string(s));
        if (newHighScoreText) newHighScoreText->SetActive(true);
    } else if (levelHighScoreText) {
        levelHighScoreText->setText("High\n" + std::to_string(host.ReturnLevelMaxScore()));
    }
    const std::int32_t rank = host.ReturnPlayerRank(highScore);
    if (levelRankText) levelRankText->setText("Rank\n" + std::to_string(rank));
    if (rank == 1 && lastRank <= 0 && newLeaderText) newLeaderText->SetActive(true);
    ShowStars(host.ReturnLevelStars());
}

void GameManager::StartFlashlightSequence() {
    StartCoroutine(FlashlightSequence());
}

engine::Routine GameManager::FlashlightSequence() {
    if (doorLight) doorLight->SetActive(true);
    // Fog thins by 0.5 per second of scaled time, so the default 0.08 is gone in about 0.16
    // seconds; while time is frozen the loop simply waits.
    while (engine::RenderSettings::fogDensity() > 0.0f) {
        engine::RenderSettings::setFogDensity(engine::RenderSettings::fogDensity() -
                                              0.5f * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    if (flashlightAnimator) flashlightAnimator->SetTrigger("Idle");
    ParallaxMaterial::StopParallax = true;
}

// Raising IsGameOver stops the level timer in Update and makes OnClickKey ignore keys. Losing
// focus and being paused both lead here, possibly one after the other; a repeat sets the same
// state again.
void GameManager::PauseAway() {
    BattleSounds::PauseMusic(true);
    if (pauseGamePanel) pauseGamePanel->SetActive(true);
    IsGameOver = true;
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) PauseAway();
}

void GameManager::OnApplicationFocus(bool focused) {
    if (!focused) PauseAway();
}

}  // namespace Korvane::Cryptsum
