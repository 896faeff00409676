/*
 * Builds the busy indicator as nested objects and turns two of its levels each frame. The prefab
 * puts this component on the innermost object, and Start climbs from there to the outer icon, so
 * the nesting in MakePrefab and the climb in Start have to change together.
 */
#include "services/Loading.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace Korvane::Selvo {

engine::Prefab Loading::MakePrefab() {
    return engine::Prefab{"Loading", [](engine::GameObject& root) {
                              root.AddComponent<engine::RectTransform>();
                              root.AddComponent<engine::Image>()->setSprite("loading_icon");
                              engine::GameObject* frame =
                                  engine::RectTransform::CreateObject("Frame", root.transform());
                              engine::GameObject* spinner = engine::RectTransform::CreateObject(
                                  "Spinner", frame->transform());
                              spinner->AddComponent<engine::Image>()->setSprite("loading_spinner");
                              spinner->AddComponent<Loading>();
                          }};
}

void Loading::Start() {
    rectComponent = transform();
    engine::Transform* parent = transform()->parent();
    // Without a parent the icon stays null, and Update then turns only the spinner.
    icon = parent ? parent->parent() : nullptr;
}

void Loading::Update() {
    // A frame of 0.02 s at 200 degrees per second gives a step of 4: the icon turns by -4 and the
    // spinner by +8 inside it, which is +4 on screen because it inherits the icon's turn.
    const float step = rotateSpeed * engine::Time::deltaTime();
    if (icon) icon->Rotate({0.0f, 0.0f, -step});
    if (rectComponent) rectComponent->Rotate({0.0f, 0.0f, 2.0f * step});
}

}  // namespace Korvane::Selvo
