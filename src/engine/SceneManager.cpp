/*
 * Serves scene and component look-ups from state held by the current Engine: builders, the pending
 * load, the event and the registry of components by class. Loading here only records a name. The
 * searches walk the registry's per-class lists, and FindComponents filters them through
 * IsFindable.
 */
#include "engine/SceneManager.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    Engine::Get().builders_[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Engine::Get().builders_.count(name) != 0;
}

void SceneManager::LoadScene(const std::string& name) {
    Engine& engine = Engine::Get();
    // An unknown name returns before the assignment below, so a valid request made earlier stays
    // pending.
    if (!engine.builders_.count(name)) {
        spdlog::error("scene '{}' cannot be loaded: no scene of that name is registered", name);
        return;
    }
    engine.pendingLoad_ = name;
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Get().activeScene();
}

Event<Scene&>& SceneManager::sceneLoaded() {
    return Engine::Get().sceneLoaded_;
}

namespace detail {

bool IsFindable(const Component* component) {
    // The null test must come first, since the other tests call through the pointer.
    return component && !component->IsDestroyed() && component->gameObject() &&
           component->gameObject()->activeInHierarchy();
}

std::vector<Component*> FindComponents(const std::type_info* exactType) {
    Engine& engine = Engine::Get();
    std::vector<Component*> out;
    if (exactType) {
        auto it = engine.registry_.find(std::type_index(*exactType));
        if (it == engine.registry_.end()) return out;
        for (Component* c : it->second)
            if (IsFindable(c)) out.push_back(c);
        return out;
    }
    for (auto& [type, list] : engine.registry_)
        for (Component* c : list)
            if (IsFindable(c)) out.push_back(c);
    // Lists joined class by class are out of creation order: serials {1, 4} and {2, 3} must become
    // 1, 2, 3, 4.
    std::sort(out.begin(), out.end(),
              [](Component* a, Component* b) { return a->serial() < b->serial(); });
    return out;
}

const std::vector<const std::vector<Component*>*>& ComponentClasses() {
    static std::vector<const std::vector<Component*>*> out;
    out.clear();
    // Stores the addresses of the registry's own lists, so the caller sees the lists themselves
    // and not a snapshot.
    for (auto& [type, list] : Engine::Get().registry_) out.push_back(&list);
    return out;
}

}  // namespace detail

}  // namespace engine
