#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/BaseMonster.h"
#include "content/LevelSettingsData.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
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

    // What the header and the end panels tell the player beyond the score: the
    // room of the run ("Room 2 / 3"), the room's own figures on every end panel,
    // and the stars the level earned on its last panel.
    struct RoomStatsTexts {
        engine::Ref<engine::Text> seconds, right, wrong, beaten;
    };
    engine::Ref<engine::Text> levelRoomText;
    std::vector<RoomStatsTexts> roomStatsTexts;
    std::vector<engine::Ref<engine::Text>> levelStars;  // one mark per star, in order
    engine::Color starEarnedColor{1.0f, 0.8f, 0.25f, 1.0f};
    engine::Color starMissedColor{1.0f, 1.0f, 1.0f, 0.18f};
    float starRevealTime = 0.35f;  // real seconds between two stars appearing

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
    // "Room 2 / 3" for a run of rooms; empty in Survival, whose one room never ends.
    static std::string RoomLabel(LevelSettingsData::Mode mode, std::int32_t room,
                                 std::int32_t total);
    // Fills every end panel's room figures from the room's outcome so far.
    void SetRoomStats();
    // Shows the level's stars: the earned ones pop in one after the other.
    void ShowStars(std::int32_t earned);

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
