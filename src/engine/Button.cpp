/*
 * Sends pointer clicks and presses from code through one interactable check before raising
 * onClick.
 */
#include "engine/Button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick_.Invoke();
}

}  // namespace engine
