#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

// `component` as a T, or null: dynamic_cast, with its answer remembered per
// exact class of component. Component look-ups run many times a frame and a
// failed dynamic_cast compares type names along the whole class chain; a
// class's place in the hierarchy never changes, and each class has one type
// record, so the record's address is a sound key. Engine code runs on one
// thread.
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
        struct Known {
            const std::type_info* type;
            bool is;
        };
        static std::vector<Known> known;
        const std::type_info* type = &typeid(*component);
        for (const Known& k : known)
            if (k.type == type) return k.is ? static_cast<T*>(component) : nullptr;
        T* cast = dynamic_cast<T*>(component);
        known.push_back({type, cast != nullptr});
        return cast;
    } else {
        return dynamic_cast<T*>(component);
    }
}

// A node of a scene: a name, an active flag, a layer, a tag, a Transform and
// any number of components. Owned by its parent, or by its scene when it is a
// root; owns its components and children. Create with GameObject::Create (in the
// scene being built, else the active scene) or engine::Instantiate.
class GameObject final : public Object {
  public:
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating runs OnDisable on the subtree's enabled behaviours and stops
    // their routines; activating runs Awake (first time) and OnEnable.
    void SetActive(bool active);
    int layer() const { return layer_; }
    // 0..31; other values are refused (logged).
    void setLayer(int layer);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    Scene* scene() const { return scene_; }
    Transform* transform() const { return transform_; }

    // Adds a component of type T constructed from args. Outside a scene or
    // prefab build, Awake and OnEnable run before this returns (when the object
    // is active). Adding a Transform subclass replaces the object's transform.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if constexpr (std::is_base_of_v<Transform, T>) {
            ReplaceTransform(std::move(component), typeid(T));
        } else {
            Attach(std::move(component), typeid(T));
        }
        return raw;
    }

    // The answers for component classes are kept until a component is added
    // or removed: interface code asks for the same few classes on the same
    // objects every frame.
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
            const std::type_info* key = &typeid(T);
            for (const Lookup& l : lookups_)
                if (l.type == key) return static_cast<T*>(l.found);
            T* found = nullptr;
            for (auto& c : components_)
                if ((found = ComponentAs<T>(c.get()))) break;
            lookups_.push_back({key, found});
            return found;
        } else {
            for (auto& c : components_)
                if (auto* t = ComponentAs<T>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object then its descendants, depth first in child order;
    // inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Searches this object then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_)
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // The first component whose class is exactly this type (no subclasses).
    Component* GetComponentExact(const std::type_info& type) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Hierarchy (also reachable through transform()).
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }

    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

  private:
    friend class Engine;
    friend class Transform;
    friend class Scene;

    void Attach(std::shared_ptr<Component> component, const std::type_info& type);
    void ReplaceTransform(std::shared_ptr<Transform> transform, const std::type_info& type);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::shared_ptr<GameObject>> children_;
    // GetComponent's answers, by class; cleared whenever components_ changes.
    struct Lookup {
        const std::type_info* type;
        Component* found;
    };
    mutable std::vector<Lookup> lookups_;
    void ComponentsChanged() { lookups_.clear(); }
};

// Builds the prefab's subtree under parent (or as a root of the active scene)
// and awakes it once the build has returned.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

// Component templates that forward to the game object.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
