#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "levels/LevelManager.h"

namespace Korvane::Cryptsum {

class GameManager;

// The buttons of the battle's end panels (room won, run lost, paused): next
// room, next level, play again and main menu. Each time its panel is shown it
// picks which next button to show. On the win panel of a level's last Adventure
// room it also puts the level's score, best and rank in the score texts, since
// the battle fills them from the last room alone; on any end panel of a new best
// that waits in the outbox it says so in the rank's place. Lives with "GameScene".
class GameOverPanel : public engine::Behaviour {
  public:
    // In the rank's place when a new best got no answer from the server.
    static constexpr const char* kRecordWaitingText =
        "Rank\n<size=50%>Saved \u2014 will be sent when online</size>";

    // Hidden until the panel picks one; a panel without next buttons leaves
    // nextLevelButton empty.
    engine::Ref<engine::GameObject> nextLevelButton;
    engine::Ref<engine::GameObject> nextRoomButton;
    // The battle controller whose score texts this panel completes (optional).
    engine::Ref<GameManager> gameManager;

    void NextLevel();
    void NextRoom();
    void OnClickPlayAgainButton();
    void OnClickMainMenuButton();

    // Shows the right next button for the run's progress (none after the last
    // level of a chain), and titles a level's last room as the level's end.
    void ChooseNextButton();

    // Puts the level manager's buttons on the end panels of a battle scene that
    // has just loaded: the win panel gets its next buttons (its play-again button
    // is hidden: a won room is never played again), the lost and pause panels
    // keep play again and main menu. Does nothing when the scene has no battle
    // controller or its panels.
    static void AttachTo(GameManager& manager);

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    // The rooms of a level of several: which are cleared, on a room's panel.
    void ShowRoomProgress();
    void ShowLevelResult();
    void ShowAdventureResult(const LevelManager::LevelResult& result, bool waiting);
    static void SetTextIfChanged(engine::Text* text, const std::string& value);
};

}  // namespace Korvane::Cryptsum
