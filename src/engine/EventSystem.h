#pragma once

#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/PointerEvent.h"
#include "engine/PointerEventData.h"
#include "engine/Ref.h"

namespace engine {

// Routes pointer events to the interface. The first canvas enabled makes one in
// the persistent scene if none is live (a scene may also add its own); when
// several are live, the first made routes. Each frame, in the engine's input phase (before
// any Update), it lays out the canvases, then takes the frame's pointer events
// in order: it finds the top-most raycast-target graphic under the pointer
// (canvases by sort order, then children over parents and later siblings over
// earlier ones; graphics under a CanvasGroup that does not block raycasts,
// outside an enclosing RectMask2D, disabled or on inactive objects are passed
// over) and sends down, up, click, enter, exit and drag events up the hit
// object's hierarchy (see EventSystemHandlers.h).
//
// A press that lands on an interface graphic is the interface's: game code that
// casts a ray into the world on a press asks IsPointerOverGameObject first and
// skips the cast when it is true.
class EventSystem : public Behaviour {
  public:
    // The routing event system, or null.
    static EventSystem* current();
    // Makes one in the persistent scene when none is live; every canvas calls
    // this when it is enabled, so interface input works without scene setup.
    static EventSystem* EnsureExists();

    // Pixels a pressed pointer must move before a drag starts.
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float px) { dragThreshold_ = px; }

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Sends deselect to the old selection and select to the new one.
    void SetSelectedGameObject(GameObject* object);

    // Whether the pointer is over an interface raycast target: at its position
    // in this frame's events, else where it was last seen. Works without a live
    // event system too (from this frame's events only).
    static bool IsPointerOverGameObject(int pointerId);
    // Any pointer with an event this frame, or that is held down.
    static bool IsPointerOverGameObject();

    // Raycast targets under a screen point, top-most first.
    static std::vector<Graphic*> RaycastAll(const glm::vec2& screenPoint);
    static Graphic* Raycast(const glm::vec2& screenPoint);

    // Handles one pointer event now (the input phase calls this for each of the
    // frame's events; tests may call it directly).
    void ProcessPointerEvent(const PointerEvent& event);

    // The state of a pointer known to this system, or null.
    const PointerEventData* pointer(int pointerId) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ProcessFrame();
    void UpdateHover(PointerEventData& data, GameObject* hit);

    float dragThreshold_ = 10.0f;
    Ref<GameObject> selected_;
    std::map<int, PointerEventData> pointers_;
    Event<>::Id inputHook_ = 0;
    bool hooked_ = false;
};

}  // namespace engine
