#include "battle/Controller.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/PointerEvent.h"

void Controller::Update() {
    for (const engine::PointerEvent& event : engine::Engine::Get().pointerEvents()) {
        if (event.kind != engine::PointerEvent::Kind::Down || !event.primary) continue;
        // A press on a key, a panel or a button belongs to the interface.
        if (engine::EventSystem::IsPointerOverGameObject(event.pointerId)) continue;
        engine::Camera* camera = engine::Camera::main();
        if (!camera) continue;
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(camera->ScreenPointToRay(event.position), hit, maxRayDistance,
                                      raycastHitLayerMask))
            continue;
        engine::GameObject* object = hit.gameObject();
        if (!object || object->layer() == engine::LayerMask::kUI) continue;
        SelectTarget.Invoke(object);
    }
}
