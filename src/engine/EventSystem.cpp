/*
 * Turns the engine's raw pointer events into interface callbacks. While enabled, a system is
 * hooked to the engine's input phase; there ProcessFrame, on the system that current() names, lays
 * out the canvases, feeds the frame's events one by one to ProcessPointerEvent, then hands over to
 * the keyboard navigator. For an event, the canvases are searched for the top-most graphic, the
 * nearest object from there upwards with a live handler becomes the target, and Execute calls it.
 * What a press found is kept per pointer id in pointers_, so later moves and the release go to the
 * same objects.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/EventSystemHandlers.h"
#include "engine/FocusNavigator.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"

namespace engine {

namespace {

template <class H>
bool IsLiveHandler(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return b && b->isActiveAndEnabled() && dynamic_cast<H*>(c);
}

// The nearest object, from start up through its ancestors, with a live handler of H.
template <class H>
GameObject* FindHandlerObject(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (IsLiveHandler<H>(c.get())) return o;
        }
    }
    return nullptr;
}

// Calls every live handler of H on exactly this object, in component order.
// Handlers are gathered first, so one that adds or removes components does not
// disturb the others.
template <class H, class F>
void Execute(GameObject* object, F&& call) {
    if (!object) return;
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components()) {
        if (IsLiveHandler<H>(c.get())) targets.emplace_back(c.get());
    }
    for (const auto& target : targets) {
        // Tested again just before the call, because a handler earlier in this list may have
        // destroyed or disabled this one.
        if (Component* c = target.get(); c && IsLiveHandler<H>(c)) call(*dynamic_cast<H*>(c));
    }
}

// Walks the tree depth first and appends a parent before its children and earlier siblings before
// later ones, so hits grow from back to front; RaycastAll relies on that order.
void Collect(GameObject* object, const glm::vec2& point, std::vector<Graphic*>& hits,
             bool isSortingRoot) {
    if (!object->activeInHierarchy()) return;
    if (!isSortingRoot) {
        Canvas* nested = object->GetComponent<Canvas>();
        // A nested canvas with its own sorting does not belong to this canvas's order, so its
        // whole subtree is left out. The starting canvas is exempt, or one that overrides sorting
        // would drop itself.
        if (nested && nested->enabled() && nested->overrideSorting()) return;
    }
    RectMask2D* mask = object->GetComponent<RectMask2D>();
    if (mask && mask->enabled()) {
        auto* rt = AsRectTransform(object->transform());
        if (rt && !rt->ContainsScreenPoint(point)) return;
    }
    for (const auto& component : object->components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        // A graphic refused here, by its flags or its group, drops out alone: the children are
        // still searched below.
        if (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget() &&
            graphic->Raycast(point) && CanvasGroup::BlocksRaycasts(object)) {
            hits.push_back(graphic);
        }
    }
    for (size_t i = 0; i < object->childCount(); ++i) Collect(object->child(i), point, hits, false);
}

// Where a pointer is: its last event of this frame, else the tracked state.
bool PointerPosition(int pointerId, glm::vec2& position) {
    bool found = false;
    if (Engine* engine = Engine::current()) {
        // No break on a match, so the last event wins: events at (1, 1) and then (5, 5) give (5,
        // 5).
        for (const PointerEvent& e : engine->pointerEvents()) {
            if (e.pointerId == pointerId) {
                position = e.position;
                found = true;
            }
        }
    }
    if (found) return true;
    if (EventSystem* es = EventSystem::current()) {
        if (const PointerEventData* data = es->pointer(pointerId)) {
            position = data->position;
            return true;
        }
    }
    return false;
}

}  // namespace

EventSystem* EventSystem::current() {
    // Asked several times a frame; the answer rarely changes, so the last one
    // is kept while it stays live and enabled.
    static Ref<EventSystem> last;
    if (EventSystem* es = last.get(); es && es->isActiveAndEnabled()) return es;
    for (EventSystem* es : FindObjectsOfType<EventSystem>()) {
        if (es->isActiveAndEnabled()) {
            last = es;
            return es;
        }
    }
    last = nullptr;
    return nullptr;
}

EventSystem* EventSystem::EnsureExists() {
    if (EventSystem* es = current()) return es;
    if (!Engine::current()) return nullptr;
    GameObject* object = GameObject::Create("EventSystem");
    DontDestroyOnLoad(object);
    return object->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() {
    if (Engine* engine = Engine::current()) {
        inputHook_ = engine->onInput().Add(this, [this] { ProcessFrame(); });
        hooked_ = true;
    }
}

void EventSystem::OnDisable() {
    if (hooked_) {
        if (Engine* engine = Engine::current()) engine->onInput().Remove(inputHook_);
        hooked_ = false;
    }
}

void EventSystem::ProcessFrame() {
    if (current() != this) return;
    Canvas::ForceUpdateCanvases();
    // A copy, so the loop stays valid even if a handler causes the engine's list to change.
    std::vector<PointerEvent> events = Engine::Get().pointerEvents();
    for (const PointerEvent& e : events) {
        // A handler may have disabled this system; the frame's remaining events and its keys are
        // then dropped.
        if (!isActiveAndEnabled()) return;
        ProcessPointerEvent(e);
    }
    // Keys come after the pointers, so they act on the selection a press has just made.
    FocusNavigator::ProcessKeys();
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

std::vector<Graphic*> EventSystem::RaycastAll(const glm::vec2& screenPoint) {
    std::vector<Graphic*> hits;
    for (Canvas* canvas : Canvas::SortedCanvases()) {
        Collect(canvas->gameObject(), screenPoint, hits, true);
    }
    // The hits were collected back to front, so one reversal puts the top first: a panel, its
    // button, then a graphic on a higher canvas become graphic, button, panel.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Graphic* EventSystem::Raycast(const glm::vec2& screenPoint) {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    glm::vec2 position;
    if (!PointerPosition(pointerId, position)) return false;
    return Raycast(position) != nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
    std::vector<int> ids;
    if (Engine* engine = Engine::current()) {
        for (const PointerEvent& e : engine->pointerEvents()) ids.push_back(e.pointerId);
    }
    if (EventSystem* es = current()) {
        for (const auto& [id, data] : es->pointers_) {
            if (data.down) ids.push_back(id);
        }
    }
    return std::any_of(ids.begin(), ids.end(), [](int id) { return IsPointerOverGameObject(id); });
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selected_.get() == object) return;
    GameObject* old = selected_.get();
    // Stored before the callbacks, so a handler that asks for the selection sees the new one.
    selected_ = Ref<GameObject>(object);
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(selected_.get(), [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::UpdateHover(PointerEventData& data, GameObject* hit) {
    GameObject* enter = FindHandlerObject<IPointerEnterHandler>(hit);
    // Moving from a button's label to its icon still resolves to the same handler object, so
    // nothing is sent.
    if (data.pointerEnter.get() == enter) return;
    GameObject* old = data.pointerEnter.get();
    data.pointerEnter = Ref<GameObject>(enter);
    Execute<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    Execute<IPointerEnterHandler>(enter, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::ProcessPointerEvent(const PointerEvent& event) {
    // Entries are created on a pointer's first event and stay after release, so its last position
    // can still be asked for. Map references survive inserts, so data stays valid if a handler
    // feeds in another pointer's event.
    PointerEventData& data = pointers_[event.pointerId];
    data.pointerId = event.pointerId;
    // A press starts afresh: a finger lifted at (100, 100) and put down at (400, 300) would
    // otherwise report a jump of (300, 200).
    data.delta =
        event.kind == PointerEvent::Kind::Down ? glm::vec2(0.0f) : event.position - data.position;
    data.position = event.position;
    Graphic* graphic = Raycast(event.position);
    GameObject* hit = graphic ? graphic->gameObject() : nullptr;
    data.currentGraphic = Ref<Graphic>(graphic);
    data.currentObject = Ref<GameObject>(hit);

    switch (event.kind) {
        case PointerEvent::Kind::Down: {
            FocusNavigator::PointerPressed();
            data.down = true;
            data.pressPosition = event.position;
            data.dragging = false;
            data.eligibleForClick = true;
            UpdateHover(data, hit);
            SetSelectedGameObject(FindHandlerObject<ISelectHandler>(hit));
            GameObject* downObject = FindHandlerObject<IPointerDownHandler>(hit);
            GameObject* clickObject = FindHandlerObject<IPointerClickHandler>(hit);
            data.pointerPress = Ref<GameObject>(downObject ? downObject : clickObject);
            data.pointerClick = Ref<GameObject>(clickObject);
            data.pointerDrag = Ref<GameObject>(FindHandlerObject<IDragHandler>(hit));
            Execute<IPointerDownHandler>(downObject,
                                         [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
            break;
        }
        case PointerEvent::Kind::Move: {
            UpdateHover(data, hit);
            // With nothing here to drag, the press goes on however far the pointer moves, and
            // releasing over the same click handler still clicks.
            if (!data.down || !data.pointerDrag) break;
            // Measured from the press, not the last event, so slow moves add up: from (100, 100),
            // reaching (106, 108) is 10 pixels and starts a drag at the default threshold.
            if (!data.dragging &&
                glm::distance(data.position, data.pressPosition) >= dragThreshold_) {
                data.dragging = true;
                Execute<IBeginDragHandler>(data.pointerDrag.get(),
                                           [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
                // A drag taken by another object ends the press without a click.
                if (data.pointerPress.get() != data.pointerDrag.get()) {
                    Execute<IPointerUpHandler>(data.pointerPress.get(),
                                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
                    // Cleared so that the release does not send a second up. When the press target
                    // is also the drag target this branch is skipped, and a click stays possible
                    // after the drag.
                    data.pointerPress.reset();
                    data.eligibleForClick = false;
                }
            }
            // Not an else: the move that starts the drag also delivers the first OnDrag.
            if (data.dragging) {
                Execute<IDragHandler>(data.pointerDrag.get(),
                                      [&](IDragHandler& h) { h.OnDrag(data); });
            }
            break;
        }
        case PointerEvent::Kind::Up: {
            if (!data.down) break;
            data.down = false;
            Execute<IPointerUpHandler>(data.pointerPress.get(),
                                       [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            // Looked up anew under the release point: pressing button A and letting go over B
            // clicks neither.
            GameObject* clickObject = FindHandlerObject<IPointerClickHandler>(hit);
            if (data.eligibleForClick && clickObject && clickObject == data.pointerClick.get()) {
                Execute<IPointerClickHandler>(
                    clickObject, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
            }
            if (data.dragging) {
                Execute<IEndDragHandler>(data.pointerDrag.get(),
                                         [&](IEndDragHandler& h) { h.OnEndDrag(data); });
            }
            data.pointerPress.reset();
            data.pointerClick.reset();
            data.pointerDrag.reset();
            data.dragging = false;
            data.eligibleForClick = false;
            // Touch screens have no hover: a lifted finger leaves what it was on.
            UpdateHover(data, nullptr);
            break;
        }
    }
}

}  // namespace engine
