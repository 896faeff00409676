#include "engine/RenderSettings.h"

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// Holds a scene's values on a hidden root object of that scene, so that they
// live and die with the scene.
class SceneRenderSettings final : public Component {
  public:
    RenderSettings::Values values;
};

RenderSettings::Values& Fallback() {
    static RenderSettings::Values values;
    return values;
}

}  // namespace

RenderSettings::Values& RenderSettings::Of(Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        if (auto* holder = scene.rootAt(i)->GetComponent<SceneRenderSettings>())
            return holder->values;
    }
    Engine* engine = Engine::current();
    if (!engine || &scene != &engine->activeScene()) return Fallback();
    GameObject* object = GameObject::Create("RenderSettings");
    return object->AddComponent<SceneRenderSettings>()->values;
}

RenderSettings::Values& RenderSettings::Current() {
    Engine* engine = Engine::current();
    if (!engine) return Fallback();
    return Of(engine->activeScene());
}

}  // namespace engine
