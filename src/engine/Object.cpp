/*
 * Numbers objects as they are constructed and passes requests to destroy or keep them on to the
 * Engine. Null and already destroyed objects are ignored, so repeating a request is harmless.
 */
#include "engine/Object.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// Atomic, so objects built on different threads get different ids; counting starts at 1.
std::atomic<uint64_t> nextInstanceId{1};
}

Object::Object() : instanceId_(nextInstanceId++) {}
Object::~Object() = default;

void Destroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    Engine::Get().QueueDestroy(object);
}

void DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed()) return;
    Engine& engine = Engine::Get();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        engine.DestroyObjectNow(go);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        // Checked before the general component path, so a game object is not left without its
        // Transform.
        if (dynamic_cast<Transform*>(component)) {
            spdlog::error("a Transform cannot be destroyed on its own; destroy its game object");
            return;
        }
        engine.DestroyComponentNow(component, true);
    }
}

void DontDestroyOnLoad(Object* object) {
    if (!object || object->IsDestroyed()) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        // A component stands for the game object that holds it.
        if (auto* component = dynamic_cast<Component*>(object)) go = component->gameObject();
    }
    if (!go) return;
    Engine::Get().MakePersistent(go);
}

}  // namespace engine
