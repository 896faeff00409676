#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

// A piece of a game object. Created only through GameObject::AddComponent,
// owned by its game object and destroyed with it (or alone through
// engine::Destroy). The owning object is set after construction, so a
// constructor must not use gameObject(); do that in Behaviour::Awake.
class Component : public Object {
  public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Creation order of components in this engine; used to keep look-ups stable.
    uint64_t serial() const { return serial_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    uint64_t serial_ = 0;
};

}  // namespace engine
