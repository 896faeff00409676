/*
 * Keeps a slider's value inside its range and mirrors it into the anchors of the fill and handle.
 * Changes from code, from a new range and from the pointer all end in Set, which clamps, updates
 * the visuals and then notifies. Pointer input runs from screen point to local point to fraction
 * to value.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"

namespace engine {

float Slider::Clamp(float v) const {
    // A NaN would pass through std::clamp and, being unequal to itself, would count as a change on
    // every Set. Infinities also go to min_, not to the nearer end.
    if (!std::isfinite(v)) v = min_;
    // std::clamp is undefined when its low bound exceeds its high one, so a reversed range is put
    // in order first.
    float lo = std::min(min_, max_);
    float hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float clamped = Clamp(v);
    if (clamped == value_) {
        // The fraction can move while the value stays: value 5 in 0 to 10 sits at 0.5, and at 0.25
        // once the maximum is 20.
        UpdateVisuals();
        return;
    }
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(value_);
}

void Slider::setMinValue(float v) {
    min_ = v;
    Set(value_, true);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}

void Slider::setWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

void Slider::setDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (max_ == min_) return 0.0f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(min_ + (max_ - min_) * t);
}

void Slider::setFillRect(RectTransform* rt) {
    fill_ = Ref<RectTransform>(rt);
    UpdateVisuals();
}

void Slider::setHandleRect(RectTransform* rt) {
    handle_ = Ref<RectTransform>(rt);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    int axis =
        (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
    if (RectTransform* fill = fill_.get()) {
        glm::vec2 lo{0.0f, 0.0f};
        glm::vec2 hi{1.0f, 1.0f};
        if (reverse) {
            // The fill grows from the far end: at t = 0.25 it spans 0.75 to 1 of the axis.
            lo[axis] = 1.0f - t;
        } else {
            hi[axis] = t;
        }
        fill->setAnchors(lo, hi);
    }
    if (RectTransform* handle = handle_.get()) {
        glm::vec2 lo{0.0f, 0.0f};
        glm::vec2 hi{1.0f, 1.0f};
        // Both anchors meet in one point along the slide axis, while the other axis stays
        // stretched over the full parent.
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        handle->setAnchors(lo, hi);
    }
}

RectTransform* Slider::slideArea() const {
    if (RectTransform* h = handle_.get()) {
        if (RectTransform* p = h->parentRect()) return p;
    }
    if (RectTransform* f = fill_.get()) {
        if (RectTransform* p = f->parentRect()) return p;
    }
    return dynamic_cast<RectTransform*>(transform());
}

void Slider::SetFromPointer(const glm::vec2& screen) {
    RectTransform* area = slideArea();
    glm::vec2 local;
    if (!area || !area->ScreenPointToLocalPoint(screen, local)) return;
    Rect r = area->rect();
    int axis =
        (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
    float length = r.size()[axis];
    if (length <= 0.0f) return;
    float t = std::clamp((local[axis] - r.min()[axis]) / length, 0.0f, 1.0f);
    // Mirrors what UpdateVisuals does, so the handle lands under the pointer: a press at 0.2 from
    // the left in RightToLeft gives 0.8, drawn at 1 - 0.8 = 0.2.
    if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace engine
