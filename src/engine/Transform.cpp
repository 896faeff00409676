/*
 * Turns a game object's local position, rotation and scale into world space and back, and moves
 * the object within the hierarchy. World position, rotation and scale are worked out by walking up
 * the parents, and world writes are converted into the parent's space and passed to the local
 * setters. The world matrix is the one cached result: localToWorldMatrix fills it on demand, and
 * Moved drops it when a local value or the parent changes. SetParent and SetSiblingIndex edit the
 * child list of the parent, or the root list of the scene when there is no parent.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

namespace {

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// fmod keeps the sign, so -90 stays -90 and the shift makes it 270. Values from 359.9995 up snap
// to 0, so rounding noise such as -0.0001 reads as 0 and not as almost a full turn.
float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 359.9995f) d = 0.0f;
    return d;
}

// Inverse of EulerToQuat: rotation = Ry * Rx * Rz.
glm::vec3 QuatToEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    const float r12 = m[2][1];
    float x, y, z;
    // For this rotation order r12 is -sin(x), and the four elements read below share a factor
    // cos(x) that atan2 cancels. asin keeps x within -90 to 90, so angles can read back in another
    // form: (100, 0, 0) returns as (80, 180, 180).
    if (std::abs(r12) < 0.99999f) {
        x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90, cos(x) is near 0 and y and z turn about the same axis. z is fixed
        // at 0 and y takes the whole turn, read from the first column, which is then (cos y, 0,
        // -sin y).
        x = r12 < 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// A zero divisor gives 0, so a parent flattened on one axis does not put infinity or NaN into the
// local scale.
float SafeDiv(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

// Writes the fields directly rather than through the setters, so the subtree is invalidated once
// and not three times.
void Transform::CopyLocalFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    Moved();
}

void Transform::Moved() {
    worldKnown_ = false;
    GameObject* go = gameObject();
    if (!go) return;
    for (size_t i = 0; i < go->childCount(); ++i) {
        Transform* child = GetChild(i);
        if (child && child->worldKnown_) child->Moved();
    }
}

glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    setLocalRotation(EulerToQuat(degrees));
}

// Needs only the parent's matrix, so reading a position does not fill this transform's own cache.
glm::vec3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPosition_;
    return glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Transform::setPosition(const glm::vec3& pos) {
    Transform* p = parent();
    if (!p) {
        setLocalPosition(pos);
        return;
    }
    setLocalPosition(glm::vec3(glm::inverse(p->localToWorldMatrix()) * glm::vec4(pos, 1.0f)));
}

// Multiplies the quaternions up the chain instead of reading the matrix, which keeps scale out of
// the result. Nothing is cached, so the cost grows with depth.
glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

// Solves parent * local = q for local, hence the inverse on the left.
void Transform::setRotation(const glm::quat& q) {
    Transform* p = parent();
    setLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (worldKnown_) return world_;
    // Read right to left: a point is scaled, then rotated, then moved.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                            glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    Transform* p = parent();
    // The parent's call fills its own cache before this one is marked known. Moved relies on that
    // order when it stops at a child whose matrix is unknown.
    world_ = p ? p->localToWorldMatrix() * local : local;
    worldKnown_ = true;
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Uses the rotation alone, so unlike TransformPoint it ignores position and scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

// The Self offset is turned but not scaled: one unit forward is one world unit, even under a
// scaled parent.
void Transform::Translate(const glm::vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, and on the left about the world
    // axes.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 dir = worldPoint - position();
    // A target at the object's own position gives no direction, and normalizing it would divide by
    // zero, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector parallel to the view direction leaves the roll undefined, so another axis is
    // used. Looking along (0, 1, 0) with the default up switches to (0, 0, 1).
    if (glm::length(glm::cross(up, dir)) < 1e-6f)
        up = std::abs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::LookAt(const Transform* target, const glm::vec3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::parent() const {
    GameObject* go = gameObject();
    return go && go->parent_ ? go->parent_->transform_ : nullptr;
}

Transform* Transform::root() const {
    GameObject* go = gameObject();
    while (go->parent_) go = go->parent_;
    return go->transform_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go || go->IsDestroyed()) return;
    GameObject* np = newParent ? newParent->gameObject() : nullptr;
    // Setting the same parent again returns here, so the sibling order is kept.
    if (np == go->parent_) return;
    if (np && (np == go || newParent->IsChildOf(this))) {
        spdlog::error("'{}' cannot become a child of its own descendant '{}'", go->name(),
                      np->name());
        return;
    }
    // Taken before detaching, because these values depend on the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    Engine& engine = Engine::Get();
    // The list that owns the object is about to drop it. This reference keeps it alive until the
    // new list holds it.
    std::shared_ptr<GameObject> hold = std::static_pointer_cast<GameObject>(go->shared_from_this());
    engine.DetachFromParentOrScene(go);
    if (np) {
        np->children_.push_back(hold);
        go->parent_ = np;
        if (np->scene_ != go->scene_) engine.SetSceneRecursive(go, np->scene_);
    } else {
        go->parent_ = nullptr;
        if (go->scene_) go->scene_->roots_.push_back(hold);
    }
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // A world scale of 2 under a parent scaled by 4 becomes a local scale of 0.5. The field is
        // written directly, and the Moved call below covers it.
        const glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y),
                       SafeDiv(worldScale.z, ps.z)};
    }
    Moved();  // a new parent moves the subtree even when the local values stay
    engine.RefreshSubtree(go);
}

size_t Transform::childCount() const {
    return gameObject()->childCount();
}

Transform* Transform::GetChild(size_t index) const {
    GameObject* c = gameObject()->child(index);
    return c ? c->transform_ : nullptr;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    size_t start = 0;
    // For "a/b" the first pass looks up "a" and the second looks up "b" among its children. With
    // equal names the first child in order wins.
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* found = nullptr;
        for (auto& c : t->gameObject()->children_)
            if (c->name() == part) {
                found = c->transform_;
                break;
            }
        if (!found) return nullptr;
        t = found;
        if (slash == std::string::npos) return found;
        start = slash + 1;
    }
    return nullptr;
}

size_t Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return i;
    return 0;
}

// The index counts after the object has been taken out: moving A to 2 in A, B, C, D gives B, C, A,
// D. Too large an index means last place, which SetAsLastSibling uses.
void Transform::SetSiblingIndex(size_t index) {
    GameObject* go = gameObject();
    if (!go->parent_ && !go->scene_) return;
    auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [go](auto& c) { return c.get() == go; });
    if (it == list.end()) return;
    std::shared_ptr<GameObject> hold = *it;
    list.erase(it);
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), hold);
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<size_t>(-1));
}

// The walk starts at the object itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (const GameObject* o = gameObject(); o; o = o->parent_)
        if (o == ancestor->gameObject()) return true;
    return false;
}

}  // namespace engine
