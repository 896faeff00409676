#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Transform;

// What a ray cast hit: the collider, the world point and surface normal there,
// and the distance from the ray's origin. The collider pointer is valid for the
// frame in which the cast was made.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace engine
