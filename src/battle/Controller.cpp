#include "battle/Controller.h"

#include "battle/BaseMonster.h"
#include "battle/MonsterSilhouette.h"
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
        // The boxes only narrow the search: of the monsters whose box the ray
        // crosses, the one picked is the nearest whose drawn figure is under the
        // pointer, so a tap beside or over a selected monster reaches the one
        // drawn there.
        const engine::Ray ray = camera->ScreenPointToRay(event.position);
        const glm::vec3 eye = camera->transform()->position();
        engine::GameObject* object = nullptr;
        float nearest = maxRayDistance;
        for (const engine::RaycastHit& hit :
             engine::Physics::RaycastAll(ray, maxRayDistance, raycastHitLayerMask)) {
            engine::GameObject* candidate = hit.gameObject();
            if (!candidate || candidate->layer() == engine::LayerMask::kUI) continue;
            float distance = hit.distance;
            if (candidate->GetComponent<Korvane::Cryptsum::BaseMonster>()) {
                auto onFigure = MonsterSilhouette::RayDistance(ray, *candidate->transform(), eye);
                if (!onFigure) continue;
                distance = *onFigure;
            }
            if (distance <= nearest) {
                nearest = distance;
                object = candidate;
            }
        }
        if (!object) continue;
        SelectTarget.Invoke(object);
    }
}
