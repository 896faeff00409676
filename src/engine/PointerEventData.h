#pragma once

#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Ref.h"

namespace engine {

// What the event system knows about one pointer while routing its events:
// where it is and was pressed, and which objects took the press, the click and
// the drag. Handlers receive it by reference; it is only valid during the call.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    // The top-most raycast target under the pointer now (and its object).
    Ref<Graphic> currentGraphic;
    Ref<GameObject> currentObject;
    // The object that took the press (down handler or, failing one, click handler).
    Ref<GameObject> pointerPress;
    // The object that will get the click if the pointer is released over it.
    Ref<GameObject> pointerClick;
    // The object that takes drags from this press.
    Ref<GameObject> pointerDrag;
    // The object whose enter handler the pointer is in.
    Ref<GameObject> pointerEnter;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
};

}  // namespace engine
