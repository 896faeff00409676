/*
 * Turns pointer, selection and interactability flags into one visual state and tints the target
 * graphic to match. Event handlers only change a flag and call ApplyTint, which derives the state
 * afresh through currentState, so no state is stored that could go stale.
 */
#include "engine/Selectable.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"

namespace engine {

void Selectable::Awake() {
    // A graphic assigned before Awake is kept; otherwise one on the same object is used.
    if (!targetGraphic_) targetGraphic_ = Ref<Graphic>(GetComponent<Graphic>());
}

void Selectable::setInteractable(bool v) {
    interactable_ = v;
    ApplyTint();
}

void Selectable::setTargetGraphic(Graphic* g) {
    targetGraphic_ = Ref<Graphic>(g);
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

Selectable::State Selectable::currentState() const {
    // The order of the tests sets the priority. A press whose pointer slides off shows Selected or
    // Normal, and shows Pressed again if the pointer returns before release.
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic_.get();
    if (!g || !gameObject()) return;
    Color tint = colors_.normalColor;
    switch (currentState()) {
        case State::Normal:
            tint = colors_.normalColor;
            break;
        case State::Highlighted:
            tint = colors_.highlightedColor;
            break;
        case State::Pressed:
            tint = colors_.pressedColor;
            break;
        case State::Selected:
            tint = colors_.selectedColor;
            break;
        case State::Disabled:
            tint = colors_.disabledColor;
            break;
    }
    g->setTint(tint * colors_.colorMultiplier);
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    // Forgets pointer and selection, so a control disabled in mid-press does not come back looking
    // pressed.
    pointerDown_ = false;
    pointerInside_ = false;
    selected_ = false;
    ApplyTint();
}

}  // namespace engine
