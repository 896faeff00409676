#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Event.h"

namespace engine {

class Scene;
class Component;

// Builds a scene's objects. It runs with the new scene active, so
// GameObject::Create puts objects into it; components are awoken after it returns.
using SceneBuilder = std::function<void(Scene& scene)>;

// Scene registry and loading of the current engine.
class SceneManager {
  public:
    // Registers (or replaces) the builder of a scene name.
    static void Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    // Requests a load at the end of the current frame (the last request of a
    // frame wins). The current scene's objects are destroyed except those in the
    // persistent scene; the new one is built, awoken, and sceneLoaded is raised.
    // An unknown name logs an error and changes nothing.
    static void LoadScene(const std::string& name);
    static Scene& GetActiveScene();
    // Raised after a loaded scene's components are awoken.
    static Event<Scene&>& sceneLoaded();
};

namespace detail {
// Components of every loaded scene whose object is active in the hierarchy, in
// creation order: of exactly the given class, or every component when null.
std::vector<Component*> FindComponents(const std::type_info* exactType);
// Every live component, grouped by exact class (one list per class, each in
// creation order), including those on inactive objects. The answer is a
// buffer the next call overwrites.
const std::vector<const std::vector<Component*>*>& ComponentClasses();
// Active in the hierarchy and not destroyed.
bool IsFindable(const Component* component);
}  // namespace detail

// Components on active objects of all loaded scenes (the persistent one
// included) that are a T or derive from it, in creation order, into `out`
// (cleared first; its storage is reused, so a kept buffer allocates nothing).
template <class T>
void FindObjectsOfType(std::vector<T*>& out) {
    out.clear();
    for (auto* list : detail::ComponentClasses()) {
        if (list->empty() || !dynamic_cast<T*>(list->front())) continue;
        for (Component* c : *list)
            if (detail::IsFindable(c)) out.push_back(dynamic_cast<T*>(c));
    }
    std::sort(out.begin(), out.end(), [](T* a, T* b) { return a->serial() < b->serial(); });
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    FindObjectsOfType(out);
    return out;
}
// The first of them, found without building the list (look-ups like this one
// run every frame).
template <class T>
T* FindObjectOfType() {
    T* first = nullptr;
    for (auto* list : detail::ComponentClasses()) {
        if (list->empty() || !dynamic_cast<T*>(list->front())) continue;
        // Each class's list is in creation order: its first findable one is
        // its earliest.
        for (Component* c : *list) {
            if (!detail::IsFindable(c)) continue;
            T* found = dynamic_cast<T*>(c);
            if (!first || found->serial() < first->serial()) first = found;
            break;
        }
    }
    return first;
}
// Components whose class is exactly T (subclasses excluded), on active objects.
template <class T>
std::vector<T*> FindObjectsOfExactType() {
    std::vector<T*> out;
    for (Component* c : detail::FindComponents(&typeid(T))) out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace engine
