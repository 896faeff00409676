#include "engine/EventSystem.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/EventSystemHandlers.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"

namespace engine {

namespace {

template <class H>
bool IsLiveHandler(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return b && b->isActiveAndEnabled() && dynamic_cast<H*>(c);
}

// The first live handler of H on the object or its ancestors, and its object.
template <class H>
std::pair<H*, GameObject*> FindHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (IsLiveHandler<H>(c.get())) return {dynamic_cast<H*>(c.get()), o};
        }
    }
    return {nullptr, nullptr};
}

// The first live handler of H on exactly this object.
template <class H>
H* HandlerOn(GameObject* object) {
    if (!object) return nullptr;
    for (const auto& c : object->components()) {
        if (IsLiveHandler<H>(c.get())) return dynamic_cast<H*>(c.get());
    }
    return nullptr;
}

void Collect(GameObject* object, const glm::vec2& point, std::vector<Graphic*>& hits,
             bool isSortingRoot) {
    if (!object->activeInHierarchy()) return;
    if (!isSortingRoot) {
        Canvas* nested = object->GetComponent<Canvas>();
        if (nested && nested->enabled() && nested->overrideSorting()) return;
    }
    RectMask2D* mask = object->GetComponent<RectMask2D>();
    if (mask && mask->enabled()) {
        auto* rt = dynamic_cast<RectTransform*>(object->transform());
        if (rt && !rt->ContainsScreenPoint(point)) return;
    }
    for (Graphic* graphic : object->GetComponents<Graphic>()) {
        if (graphic->isActiveAndEnabled() && graphic->raycastTarget() && graphic->Raycast(point) &&
            CanvasGroup::BlocksRaycasts(object)) {
            hits.push_back(graphic);
        }
    }
    for (size_t i = 0; i < object->childCount(); ++i) Collect(object->child(i), point, hits, false);
}

// Where a pointer is: its last event of this frame, else the tracked state.
bool PointerPosition(int pointerId, glm::vec2& position) {
    bool found = false;
    if (Engine* engine = Engine::current()) {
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
    for (EventSystem* es : FindObjectsOfType<EventSystem>()) {
        if (es->isActiveAndEnabled()) return es;
    }
    return nullptr;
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
    std::vector<PointerEvent> events = Engine::Get().pointerEvents();
    for (const PointerEvent& e : events) {
        if (!isActiveAndEnabled()) return;
        ProcessPointerEvent(e);
    }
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
    selected_ = Ref<GameObject>(object);
    if (auto* h = HandlerOn<IDeselectHandler>(old)) h->OnDeselect();
    if (auto* h = HandlerOn<ISelectHandler>(selected_.get())) h->OnSelect();
}

void EventSystem::UpdateHover(PointerEventData& data, GameObject* hit) {
    GameObject* enter = FindHandler<IPointerEnterHandler>(hit).second;
    if (data.pointerEnter.get() == enter) return;
    GameObject* old = data.pointerEnter.get();
    data.pointerEnter = Ref<GameObject>(enter);
    if (auto* h = HandlerOn<IPointerExitHandler>(old)) h->OnPointerExit(data);
    if (auto* h = HandlerOn<IPointerEnterHandler>(enter)) h->OnPointerEnter(data);
}

void EventSystem::ProcessPointerEvent(const PointerEvent& event) {
    PointerEventData& data = pointers_[event.pointerId];
    data.pointerId = event.pointerId;
    data.delta =
        event.kind == PointerEvent::Kind::Down ? glm::vec2(0.0f) : event.position - data.position;
    data.position = event.position;
    Graphic* graphic = Raycast(event.position);
    GameObject* hit = graphic ? graphic->gameObject() : nullptr;
    data.currentGraphic = Ref<Graphic>(graphic);
    data.currentObject = Ref<GameObject>(hit);

    switch (event.kind) {
        case PointerEvent::Kind::Down: {
            data.down = true;
            data.pressPosition = event.position;
            data.dragging = false;
            data.eligibleForClick = true;
            UpdateHover(data, hit);
            SetSelectedGameObject(FindHandler<ISelectHandler>(hit).second);
            auto [downHandler, downObject] = FindHandler<IPointerDownHandler>(hit);
            GameObject* clickObject = FindHandler<IPointerClickHandler>(hit).second;
            data.pointerPress = Ref<GameObject>(downObject ? downObject : clickObject);
            data.pointerClick = Ref<GameObject>(clickObject);
            data.pointerDrag = Ref<GameObject>(FindHandler<IDragHandler>(hit).second);
            if (downHandler) downHandler->OnPointerDown(data);
            break;
        }
        case PointerEvent::Kind::Move: {
            UpdateHover(data, hit);
            if (!data.down || !data.pointerDrag) break;
            if (!data.dragging &&
                glm::distance(data.position, data.pressPosition) >= dragThreshold_) {
                data.dragging = true;
                if (auto* h = HandlerOn<IBeginDragHandler>(data.pointerDrag.get())) {
                    h->OnBeginDrag(data);
                }
                // A drag taken by another object ends the press without a click.
                if (data.pointerPress.get() != data.pointerDrag.get()) {
                    if (auto* h = HandlerOn<IPointerUpHandler>(data.pointerPress.get())) {
                        h->OnPointerUp(data);
                    }
                    data.pointerPress.reset();
                    data.eligibleForClick = false;
                }
            }
            if (data.dragging) {
                if (auto* h = HandlerOn<IDragHandler>(data.pointerDrag.get())) h->OnDrag(data);
            }
            break;
        }
        case PointerEvent::Kind::Up: {
            if (!data.down) break;
            data.down = false;
            if (auto* h = HandlerOn<IPointerUpHandler>(data.pointerPress.get())) {
                h->OnPointerUp(data);
            }
            auto [clickHandler, clickObject] = FindHandler<IPointerClickHandler>(hit);
            if (data.eligibleForClick && clickHandler && clickObject == data.pointerClick.get()) {
                clickHandler->OnPointerClick(data);
            }
            if (data.dragging) {
                if (auto* h = HandlerOn<IEndDragHandler>(data.pointerDrag.get()))
                    h->OnEndDrag(data);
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
