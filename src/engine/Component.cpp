/*
 * Passes look-ups on to the owning game object; with no owner they give null, an empty string or
 * false.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

const std::string& Component::tag() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->tag() : empty;
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

}  // namespace engine
