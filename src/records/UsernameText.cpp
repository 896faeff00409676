/*
 * Links the name field to the Player object. ShowName waits for a player and its loaded profile
 * before filling the field; until a player is found, ChangeUsername and DeleteProfile do nothing.
 * A rename runs as a coroutine on the player, which is handed this object to report the outcome
 * to.
 */
#include "records/UsernameText.h"

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

void UsernameText::Awake() {
    if (!_text) _text = GetComponent<engine::InputField>();
    if (_text) _text->setCharacterLimit(kMaxLength);
}

void UsernameText::Start() {
    StartCoroutine(ShowName());
}

engine::Routine UsernameText::ShowName() {
    while (!_player) {
        _player = engine::FindObjectOfType<Player>();
        if (!_player) co_await engine::NextFrame();
    }
    // Also ends when the player object goes away, since its IsLoaded could then never be read; the
    // next line checks again for that case.
    co_await engine::WaitUntil([this] { return !_player || _player->IsLoaded; });
    if (_player && _text) _text->SetTextWithoutNotify(_player->Username);
}

void UsernameText::ChangeUsername() {
    if (!_player || !_text || _text->text() == _player->Username) return;
    _player->StartCoroutine(_player->ChangeUsername(_text->text(), this));
}

void UsernameText::DeleteProfile() {
    if (_player) _player->DeleteAppUser();
}

void UsernameText::NameChangedSucessfully() {
    if (!_nameChangeFeedbackText) return;
    _nameChangeFeedbackText->setColor(engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    _nameChangeFeedbackText->setText("Name changed sucessfully!");
}

void UsernameText::NameChangeError(const std::string& errorMessage) {
    if (!_nameChangeFeedbackText) return;
    _nameChangeFeedbackText->setColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    _nameChangeFeedbackText->setText("Change Username fail: " + errorMessage);
}

}  // namespace Korvane::Cryptsum
