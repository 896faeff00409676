/*
 * Clears the player's statistics on the second of two clicks and reloads the scene. Click moves
 * between the idle and the armed state, and _isClickedOnce alone decides which half of it runs.
 */
#include "records/PlayerResetDataButton.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/core/SceneController.h"

namespace Korvane::Cryptsum {

void PlayerResetDataButton::Awake() {
    if (!_text) _text = gameObject()->GetComponentInChildren<engine::Text>();
}

void PlayerResetDataButton::Start() {
    _isClickedOnce = false;
    if (!_player) _player = engine::FindObjectOfType<Player>();
}

void PlayerResetDataButton::Click() {
    if (!_isClickedOnce) {
        if (_text) _text->setText(kArmedText);
        _isClickedOnce = true;
        return;
    }
    if (_text) _text->setText(kIdleText);
    _isClickedOnce = false;
    // Looked up again in case Start found no player. The scene reloads even when there is still
    // none.
    if (!_player) _player = engine::FindObjectOfType<Player>();
    if (_player) _player->ResetData();
    Korvane::Selvo::SceneController::Reload();
}

}  // namespace Korvane::Cryptsum
