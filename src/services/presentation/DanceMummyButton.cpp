/*
 * Swaps the menu's objects and the mummy view, with the label naming what the next click brings.
 */
#include "services/presentation/DanceMummyButton.h"

#include "engine/Button.h"

void DanceMummyButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick().Add(this, [this] { ToggleDance(); });
    // The flag is static, so a menu rebuilt later skips this.
    if (!gameStarted) {
        ShowDance(true);
        gameStarted = true;
    }
}

void DanceMummyButton::ShowDance(bool active) {
    for (const auto& object : uiButtons)
        if (object) object->SetActive(!active);
    showingDance = active;
    if (buttonText) buttonText->setText(active ? kShowMenu : kShowMummy);
}
