/*
 * Stores the picked room number before switching to the battle scene, so the scene can already
 * read it as it loads.
 */
#include "levels/StageSelectionScreen.h"

#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "levels/LevelManager.h"

namespace Korvane::Cryptsum {

void StageSelectionScreen::OnClickRoomButton(std::int32_t roomId) {
    Selvo::PlayerController::Set(kCurrentLevelKey, roomId);
    Selvo::SceneController::GoToScene(LevelManager::kBattleScene);
}

}  // namespace Korvane::Cryptsum
