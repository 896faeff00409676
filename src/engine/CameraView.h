#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Ray.h"

namespace engine {

// The projection of a perspective camera, apart from any component: a pose, a
// vertical field of view in degrees, clip planes and the screen size in pixels.
// The camera looks along its local +z with +y up and +x to the right. Viewport
// points run from (0, 0) at the bottom-left to (1, 1) at the top-right; screen
// points are viewport points times the pixel size, so screen y grows upward
// (the platform flips window coordinates). The z of a viewport or screen point
// is the distance in world units in front of the camera along its forward axis.
struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec2 pixelSize{1080.0f, 1920.0f};

    float aspect() const { return pixelSize.y > 0.0f ? pixelSize.x / pixelSize.y : 1.0f; }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    // From the near plane through the viewport point, away from the camera.
    Ray ViewportPointToRay(const glm::vec2& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    // World to camera space (camera at the origin looking along +z).
    glm::mat4 worldToCameraMatrix() const;
    // Camera space to clip space for a renderer (depth -1..1 between the planes).
    glm::mat4 projectionMatrix() const;
};

}  // namespace engine
