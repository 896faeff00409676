/*
 * Converts points between world, viewport and screen space for a perspective camera. Screen
 * conversions pass through viewport space, so the perspective arithmetic sits in
 * WorldToViewportPoint and its inverse, ViewportToWorldPoint, with z carrying the depth between
 * them. Rays come from unprojecting a point on the near plane, and the two matrices describe the
 * same camera for a renderer.
 */
#include "engine/CameraView.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

float TanHalf(float fovDegrees) {
    return std::tan(glm::radians(fovDegrees) * 0.5f);
}

}  // namespace

glm::vec3 CameraView::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 local = glm::inverse(rotation) * (world - position);
    float tanHalf = TanHalf(fieldOfView);
    float depth = local.z;
    // Keeps the divisions below finite for a point level with the camera, preserving the side it
    // lies on; the returned z is still the unadjusted depth.
    if (std::abs(depth) < 1e-6f) depth = depth < 0.0f ? -1e-6f : 1e-6f;
    // At 90 degrees and aspect 1, tanHalf is 1, so local (5, 0, 10) gives ndcX 0.5 and viewport x
    // 0.75. Behind the camera the negative depth mirrors x and y, so check z before using them.
    float ndcX = local.x / (depth * tanHalf * aspect());
    float ndcY = local.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, local.z};
}

glm::vec3 CameraView::ViewportToWorldPoint(const glm::vec3& viewport) const {
    float tanHalf = TanHalf(fieldOfView);
    float depth = viewport.z;
    // Undoes the projection: viewport x 0.75 at depth 10, with the same lens, gives 0.5 * 10 = 5.
    // A depth of 0 collapses every viewport point onto the camera position.
    glm::vec3 local{(viewport.x * 2.0f - 1.0f) * depth * tanHalf * aspect(),
                    (viewport.y * 2.0f - 1.0f) * depth * tanHalf, depth};
    return position + rotation * local;
}

glm::vec3 CameraView::ViewportToScreenPoint(const glm::vec3& viewport) const {
    return {viewport.x * pixelSize.x, viewport.y * pixelSize.y, viewport.z};
}

glm::vec3 CameraView::ScreenToViewportPoint(const glm::vec3& screen) const {
    // A screen without width or height maps to 0 instead of dividing by zero.
    return {pixelSize.x > 0.0f ? screen.x / pixelSize.x : 0.0f,
            pixelSize.y > 0.0f ? screen.y / pixelSize.y : 0.0f, screen.z};
}

glm::vec3 CameraView::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 CameraView::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray CameraView::ViewportPointToRay(const glm::vec2& viewport) const {
    glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // The near plane must lie away from the camera; at distance 0 both points coincide and the
    // direction has no length.
    return Ray(onNear, onNear - position);
}

Ray CameraView::ScreenPointToRay(const glm::vec2& screen) const {
    // The depth passed here is a filler, since only x and y go on to the ray.
    glm::vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0.0f});
    return ViewportPointToRay({v.x, v.y});
}

glm::mat4 CameraView::worldToCameraMatrix() const {
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::inverse(cameraToWorld);
}

glm::mat4 CameraView::projectionMatrix() const {
    // The left-handed variant matches a camera looking along +z, and NO selects the -1..1 depth
    // range.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine
