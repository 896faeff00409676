/*
 * Lets a physical keyboard work the on-screen keys. Update turns each key press into a press of
 * the matching button, so both kinds of input take the same path, and plays the button's animation
 * on press and release.
 */
#include "battle/BattleKeyboard.h"

#include "battle/InterfaceKeyboardAnimation.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyCode.h"

// The clear key sits after the ten digits, in slot 10; other numbers outside 0 to 9 give null.
engine::Button* BattleKeyboard::Key(std::int32_t keyNumber) const {
    if (keyNumber == kClearKey) return keys[10].get();
    if (keyNumber < 0 || keyNumber > 9) return nullptr;
    return keys[static_cast<size_t>(keyNumber)].get();
}

bool BattleKeyboard::PressKey(std::int32_t keyNumber) {
    engine::Button* key = Key(keyNumber);
    if (!key || !key->IsInteractable()) return false;
    key->Press();
    return true;
}

void BattleKeyboard::Animate(std::int32_t keyNumber, bool down) {
    engine::Button* key = Key(keyNumber);
    if (!key || !key->IsInteractable()) return;
    if (auto* animation = key->GetComponent<InterfaceKeyboardAnimation>()) {
        if (down)
            animation->ButtonPress();
        else
            animation->ButtonRelease();
    }
}

void BattleKeyboard::Update() {
    for (int digit = 0; digit <= 9; ++digit) {
        // Relies on the key codes for 0 to 9 being consecutive, so Alpha0 + 7 is the 7 key.
        auto row = static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha0) + digit);
        auto pad = static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Keypad0) + digit);
        if (engine::Input::GetKeyDown(row) || engine::Input::GetKeyDown(pad)) {
            // Animated before the press, because Animate skips a key that the press has made
            // non-interactable.
            Animate(digit, true);
            PressKey(digit);
        }
        if (engine::Input::GetKeyUp(row) || engine::Input::GetKeyUp(pad)) Animate(digit, false);
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Backspace) ||
        engine::Input::GetKeyDown(engine::KeyCode::Delete)) {
        Animate(kClearKey, true);
        PressKey(kClearKey);
    }
    if (engine::Input::GetKeyUp(engine::KeyCode::Backspace) ||
        engine::Input::GetKeyUp(engine::KeyCode::Delete))
        Animate(kClearKey, false);
}
