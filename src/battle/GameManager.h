#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/BaseMonster.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ease.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

class Controller;
class Tutorial;

namespace Korvane::Cryptsum {

class BaseMonster;
class MonsterSpawner;

// Runs one room of the battle in "GameScene": the opening countdown, the level
// timer (real time; its whole seconds are the room's score), the selection of up
// to four target monsters, the keys of the on-screen keyboard, the resolution of a
// fully answered selection, game over, the room win, the score texts and the
// reaction to the app being paused. Scene singleton: a newer one destroys the
// object of the older.
class GameManager : public engine::Behaviour {
  public:
    using TryAnswer = engine::Event<std::int32_t>;

    static GameManager* Instance();
    static bool GameStarted;
    static bool IsGameOver;

    float monsterMoveLimit = -4.5f;
    float MoveLimit() const { return monsterMoveLimit; }
    engine::Ref<MonsterSpawner> monsterSpawner;
    engine::Ref<Controller> controller;
    engine::Ref<Tutorial> tutorial;
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::GameObject> gameWinPanel;
    engine::Ref<engine::GameObject> pauseGamePanel;
    engine::Ref<engine::GameObject> keyboardPanel;
    engine::Ref<engine::Text> levelTimerText;
    engine::Ref<engine::Text> levelNameText;
    engine::Ref<engine::Text> levelScoreText;
    engine::Ref<engine::Text> levelHighScoreText;
    engine::Ref<engine::Text> levelRankText;
    engine::Ref<engine::GameObject> newHighScoreText;
    engine::Ref<engine::GameObject> newLeaderText;
    float levelTimer = 0.0f;
    bool startTimer = false;
    std::int32_t lastRank = 0;
    engine::Ref<engine::Text> startCountdownText;
    float countdownFadeAndZoomTime = 0.8f;
    engine::Ease countdownFadeEaseType = engine::Ease::OutQuad;
    engine::Ease countdownZoomEaseType = engine::Ease::OutBack;
    engine::Ref<engine::GameObject> mainCamera;
    engine::Ref<engine::GameObject> doorLight;
    engine::Ref<engine::GameObject> gameplayCanvas;
    engine::Ref<engine::Animator> flashlightAnimator;
    engine::Ref<engine::Animator> doorAnimator;
    float delayBeforeAnimation = 1.0f;
    float cameraMovingTime = 2.0f;
    engine::Ease cameraMoveEaseType = engine::Ease::InOutSine;
    float fogDensity = 0.08f;
    engine::Ref<engine::Toggle> multipleSelectionToggle;  // not used
    int maxMonstersSelectables = 4;
    float engagementMultiple = 0.3f;
    bool lockMultipleSelection = false;
    int currentLockedAmountMultiSelection = 0;
    std::vector<engine::Ref<BaseMonster>> multipleMonstersList;
    std::vector<engine::Ref<BaseMonster>> multipleQuestionsAnsweredList;
    TryAnswer OnTryAnswer;

    BaseMonster* currentMonster() const { return currentMonster_.get(); }
    // The room has been won (the win sequence is running or done).
    bool IsRoomWon() const { return roomWon_; }

    void OnClickKey(std::int32_t keyNumber);
    void OnSelectTarget(engine::GameObject* target);
    void AddMonster(BaseMonster* monster);
    void RemoveMonster(BaseMonster* monster, bool questionAsnwered);
    void MultipleSelection(bool enable);
    void LockMultipleSelection(bool lockSelection);
    void DisableKeyboardPanelAndCurrentSelection();
    void GameOver();
    void MonsterAttack() { GameOver(); }
    void GameWin();
    void GameOverPanel();
    void StartLevelCountdownAnimation();
    void ResetCountdown(int countdown);
    void EnableTimer(bool enable);
    void DeselecteMonster() { currentMonster_.reset(); }
    void SetHeaderInfo();
    void SetScoreText(bool highScore);
    // Starts the fog clearing (the spawner calls it when the last wave is out).
    void StartFlashlightSequence();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    engine::Routine FlashlightSequence();
    engine::Routine GameWinSequence();
    engine::Routine GameOverSequence();
    engine::Routine SetScoreSequence();
    void PauseAway();
    bool IsSelected(const BaseMonster* monster) const;
    std::int32_t WholeSeconds() const { return static_cast<std::int32_t>(levelTimer); }

    static engine::Ref<GameManager> instance;
    engine::Ref<BaseMonster> currentMonster_;
    int countdown_ = 3;
    bool roomWon_ = false;
};

}  // namespace Korvane::Cryptsum
