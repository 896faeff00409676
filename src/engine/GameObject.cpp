/*
 * Implements how a scene object gains and swaps components and keeps its look-ups in step with
 * them. Both ways of adding end in the same state: the component points back to its owner, the
 * look-up answers are cleared and the engine has it registered. There is at most one current
 * transform, so a later Transform takes the place of the old one instead of joining it.
 */
#include "engine/GameObject.h"

#include <spdlog/spdlog.h>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
    // Children go first so that no child outlives the object it points to.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Get().CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) {
    // An unchanged flag returns early, so the subtree is refreshed only on a real switch.
    if (activeSelf_ == active || IsDestroyed()) return;
    activeSelf_ = active;
    Engine::Get().RefreshSubtree(this);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        spdlog::error("layer {} of '{}' is outside 0..31", layer, name_);
        return;
    }
    layer_ = layer;
}

Component* GameObject::GetComponentExact(const std::type_info& type) const {
    for (auto& c : components_)
        if (typeid(*c) == type) return c.get();
    return nullptr;
}

void GameObject::Attach(std::shared_ptr<Component> component, const std::type_info& type) {
    Engine& engine = Engine::Get();
    if (IsDestroyed()) {
        spdlog::error("a component cannot be added to the destroyed object '{}'", name_);
        return;
    }
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // A remembered null for this class would otherwise hide the new component.
    ComponentsChanged();
    if (!transform_) transform_ = dynamic_cast<Transform*>(raw);
    engine.RegisterComponent(raw, type);
    engine.OnComponentAdded(raw);
}

void GameObject::ReplaceTransform(std::shared_ptr<Transform> transform,
                                  const std::type_info& type) {
    Engine& engine = Engine::Get();
    if (!transform_) {
        Attach(std::move(transform), type);
        return;
    }
    Transform* old = transform_;
    transform->CopyLocalFrom(*old);
    transform->gameObject_ = this;
    for (auto& c : components_) {
        if (c.get() == old) {
            // Holds the old transform alive once its slot is overwritten, because FinishComponent
            // still needs it.
            std::shared_ptr<Component> keep = c;
            c = transform;
            ComponentsChanged();
            transform_ = transform.get();
            // The children's world matrices were worked out through the old one.
            transform_->Moved();
            engine.RegisterComponent(transform_, type);
            engine.FinishComponent(keep.get());
            // Leaves before the loop touches components_ again after the engine calls.
            break;
        }
    }
}

}  // namespace engine
