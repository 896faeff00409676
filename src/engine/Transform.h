#pragma once

#include <cstddef>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale of a game object, relative to its parent, and
// the object's place in the hierarchy. Every game object has exactly one
// (a RectTransform replaces the plain one when added). Axes: +x right, +y up,
// +z forward (left-handed, like the corridor the camera looks down); Euler
// angles are degrees, applied z, then x, then y.
//
// The hierarchy itself is kept by the game objects, which own their children;
// these methods are the public face of it.
class Transform : public Component {
  public:
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Moved();
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = q;
        Moved();
    }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Moved();
    }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    // Product of the scales up the hierarchy (exact without rotated parents).
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    // Turns forward toward the point, keeping up as close to worldUp as it can.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void LookAt(const Transform* target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

    // Hierarchy.
    Transform* parent() const;
    Transform* root() const;
    // With worldPositionStays the world position, rotation and scale are kept;
    // otherwise the local values are. A parent in another scene moves the
    // object (and its children) into that scene; null makes it a root of its
    // scene. A parent inside the object's own subtree is refused (logged).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Direct child by name, or a path "a/b/c" of names; null when absent.
    Transform* Find(const std::string& name) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;

    // True for an interface object's RectTransform (see AsRectTransform).
    bool isRectTransform() const { return isRect_; }

  protected:
    bool isRect_ = false;
    // Copies the local values of the transform being replaced.
    void CopyLocalFrom(const Transform& other);

  private:
    friend class GameObject;
    // Forgets the world matrix of this transform and of its descendants; each
    // is worked out again when next asked for. A known matrix implies known
    // ancestors, so a descendant whose matrix is already unknown has an
    // unknown subtree and the walk stops there.
    void Moved();

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool worldKnown_ = false;
};

}  // namespace engine
