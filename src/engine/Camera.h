#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Behaviour.h"
#include "engine/CameraView.h"
#include "engine/Color.h"
#include "engine/LayerMask.h"
#include "engine/Ray.h"

namespace engine {

// A perspective camera at its object's transform, looking along the object's
// forward (+z) axis. The aspect comes from the engine's screen size. Conventions
// (see CameraView): viewport (0,0) bottom-left to (1,1) top-right, screen
// points in pixels with y upward, and z as the distance in front of the camera.
// The renderer draws the world through Camera::main().
class Camera : public Behaviour {
  public:
    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float d) { far_ = d; }
    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c) { background_ = c; }
    // Layers the renderer draws with this camera.
    LayerMask cullingMask() const { return cullingMask_; }
    void setCullingMask(LayerMask mask) { cullingMask_ = mask; }
    // Cameras draw in increasing depth.
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }

    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const {
        return view().WorldToScreenPoint(world);
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const {
        return view().ScreenToWorldPoint(screen);
    }
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const {
        return view().WorldToViewportPoint(world);
    }
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const {
        return view().ViewportToWorldPoint(viewport);
    }
    glm::vec3 ViewportToScreenPoint(const glm::vec3& v) const {
        return view().ViewportToScreenPoint(v);
    }
    glm::vec3 ScreenToViewportPoint(const glm::vec3& s) const {
        return view().ScreenToViewportPoint(s);
    }
    Ray ScreenPointToRay(const glm::vec2& screen) const { return view().ScreenPointToRay(screen); }
    Ray ViewportPointToRay(const glm::vec2& viewport) const {
        return view().ViewportPointToRay(viewport);
    }

    glm::mat4 worldToCameraMatrix() const { return view().worldToCameraMatrix(); }
    glm::mat4 projectionMatrix() const { return view().projectionMatrix(); }

    // The camera's projection as it stands this frame.
    CameraView view() const;

    // The first enabled camera tagged "MainCamera" on an active object, else the
    // first enabled camera; null when there is none.
    static Camera* main();

  private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Color background_{0.19f, 0.3f, 0.47f, 1.0f};
    LayerMask cullingMask_ = LayerMask::Everything();
    float depth_ = 0.0f;
};

}  // namespace engine
