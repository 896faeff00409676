/*
 * Supplies the camera's screen measurements, builds a CameraView from its transform and settings,
 * and picks the main camera. The view is built afresh on each call, so projections follow changes
 * to the transform, lens or screen size without any cache to refresh.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// With no engine running, a 1080 by 1920 portrait screen stands in, giving an aspect of 0.5625.
glm::vec2 ScreenSize() {
    Engine* engine = Engine::current();
    return engine ? engine->screenSize() : glm::vec2(1080.0f, 1920.0f);
}

}  // namespace

float Camera::aspect() const {
    glm::vec2 size = ScreenSize();
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

int Camera::pixelWidth() const {
    return static_cast<int>(ScreenSize().x);
}
int Camera::pixelHeight() const {
    return static_cast<int>(ScreenSize().y);
}

CameraView Camera::view() const {
    CameraView v;
    v.position = transform()->position();
    v.rotation = transform()->rotation();
    v.fieldOfView = fieldOfView_;
    v.nearClipPlane = near_;
    v.farClipPlane = far_;
    v.pixelSize = ScreenSize();
    return v;
}

Camera* Camera::main() {
    // Asked several times a frame; the tagged camera found last is kept while
    // it stays live, enabled and tagged.
    static Ref<Camera> last;
    // While the kept camera qualifies, another tagged camera does not replace it, even one the
    // search would reach first.
    if (Camera* camera = last.get();
        camera && camera->isActiveAndEnabled() && camera->CompareTag("MainCamera"))
        return camera;
    last = nullptr;
    Camera* first = nullptr;
    for (Camera* camera : FindObjectsOfType<Camera>()) {
        if (!camera->isActiveAndEnabled()) continue;
        if (camera->CompareTag("MainCamera")) {
            last = camera;
            return camera;
        }
        if (!first) first = camera;
    }
    // The untagged fallback is not kept in last, so the search runs again next call and a camera
    // tagged meanwhile takes over.
    return first;
}

}  // namespace engine
