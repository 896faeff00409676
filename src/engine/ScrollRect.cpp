/*
 * Moves a content rectangle by changing its anchored position, from drags, wheel, keys or a
 * normalized position. Limits are worked out by measuring the content's bounds in the viewport's
 * space and comparing edges there. Drags and ScrollBy clamp at once, and LateUpdate clamps again
 * outside a drag. While a drag runs, dragging_ holds off the wheel, the keys and that late clamp.
 */
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/FocusNavigator.h"
#include "engine/Input.h"
#include "engine/Selectable.h"

namespace engine {

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    // Gives null when no viewport is set and the object's own transform is not a RectTransform;
    // ContentBounds checks for that.
    return dynamic_cast<RectTransform*>(transform());
}

bool ScrollRect::ContentBounds(Rect& bounds) const {
    RectTransform* c = content_.get();
    RectTransform* v = viewport();
    if (!c || !v) return false;
    auto corners = c->GetWorldCorners();
    glm::vec2 lo{0.0f};
    glm::vec2 hi{0.0f};
    for (size_t i = 0; i < corners.size(); ++i) {
        glm::vec2 local;
        if (!v->ScreenPointToLocalPoint(corners[i], local)) return false;
        // The first corner seeds both extremes. Starting from zero instead would stretch the
        // bounds to include the viewport's origin. Taking the extremes of all corners also covers
        // content that is rotated or flipped.
        lo = i == 0 ? local : glm::min(lo, local);
        hi = i == 0 ? local : glm::max(hi, local);
    }
    bounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
    return true;
}

void ScrollRect::Clamp() {
    RectTransform* c = content_.get();
    Rect content;
    if (!c || !ContentBounds(content)) return;
    Rect view = viewport()->rect();
    glm::vec2 offset{0.0f};
    if (horizontal_) {
        // Content that fits has no scroll range, so its left edge is pinned to the view's.
        if (content.width <= view.width) {
            offset.x = view.xMin() - content.xMin();
        } else if (content.xMin() > view.xMin()) {
            // Closes a gap at the left: with the view at 0..100 and content at 10..210, the offset
            // is -10.
            offset.x = view.xMin() - content.xMin();
        } else if (content.xMax() < view.xMax()) {
            offset.x = view.xMax() - content.xMax();
        }
    }
    if (vertical_) {
        if (content.height <= view.height) {
            // The vertical axis is anchored at the top, so content that fits lines up yMax and
            // leaves the spare room below.
            offset.y = view.yMax() - content.yMax();
        } else if (content.yMax() < view.yMax()) {
            offset.y = view.yMax() - content.yMax();
        } else if (content.yMin() > view.yMin()) {
            offset.y = view.yMin() - content.yMin();
        }
    }
    // The bounds come back through the transforms' matrices, so an edge that
    // already sits on the view's can read a rounding error off it; moving by that
    // would nudge the content back and forth every frame, and a still list would
    // never be still.
    constexpr float kSettled = 0.01f;
    if (std::abs(offset.x) < kSettled) offset.x = 0.0f;
    if (std::abs(offset.y) < kSettled) offset.y = 0.0f;
    if (offset != glm::vec2(0.0f)) c->setAnchoredPosition(c->anchoredPosition() + offset);
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Rect content;
    if (!ContentBounds(content)) return {0.0f, 1.0f};
    Rect view = viewport()->rect();
    glm::vec2 p{0.0f, 1.0f};
    float spareX = content.width - view.width;
    float spareY = content.height - view.height;
    // With the view at 0..100 and content at -50..250, the spare width is 200 and x is 50 / 200 =
    // 0.25. An axis without spare room keeps its default, 0 for x and 1 for y.
    if (spareX > 0.0f) p.x = std::clamp((view.xMin() - content.xMin()) / spareX, 0.0f, 1.0f);
    if (spareY > 0.0f) p.y = std::clamp((view.yMin() - content.yMin()) / spareY, 0.0f, 1.0f);
    return p;
}

void ScrollRect::setNormalizedPosition(const glm::vec2& p) {
    RectTransform* c = content_.get();
    Rect content;
    if (!c || !ContentBounds(content)) return;
    Rect view = viewport()->rect();
    glm::vec2 offset{0.0f};
    float spareX = content.width - view.width;
    float spareY = content.height - view.height;
    // Inverts normalizedPosition: p.x of 0.25 with 200 spare puts the content's left edge 50
    // before the view's. The value of p is not limited here; outside a drag, LateUpdate pulls an
    // overshoot back.
    if (spareX > 0.0f) offset.x = (view.xMin() - spareX * p.x) - content.xMin();
    if (spareY > 0.0f) offset.y = (view.yMin() - spareY * p.y) - content.yMin();
    c->setAnchoredPosition(c->anchoredPosition() + offset);
    onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* c = content_.get();
    if (!c) return;
    Canvas* canvas = c->canvas();
    float k = canvas ? canvas->scaleFactor() : 1.0f;
    // Converts the pointer's movement to canvas units: a delta of 30 at scale factor 2 moves the
    // content 15.
    glm::vec2 delta = data.delta / k;
    if (!horizontal_) delta.x = 0.0f;
    if (!vertical_) delta.y = 0.0f;
    c->setAnchoredPosition(c->anchoredPosition() + delta);
    Clamp();
    onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
    RectTransform* c = content_.get();
    if (!c) return;
    if (!horizontal_) delta.x = 0.0f;
    if (!vertical_) delta.y = 0.0f;
    if (delta == glm::vec2(0.0f)) return;
    const glm::vec2 before = c->anchoredPosition();
    c->setAnchoredPosition(before + delta);
    Clamp();
    // Compared after clamping, so a push against an edge that ends where it began raises no event.
    if (c->anchoredPosition() != before) onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::Update() {
    if (dragging_) return;
    // The wheel turned away from the player shows what is above: the content
    // moves down. A wheel turned sideways moves a horizontal view the same way.
    const glm::vec2 wheel = Input::mouseScrollDelta();
    if (wheel != glm::vec2(0.0f) && viewport()->ContainsScreenPoint(Input::mouseScrollPosition()))
        ScrollBy({-wheel.x * kLineStep, -wheel.y * kLineStep});
    if (!vertical_) return;
    // A page keeps one line of the previous view visible: a height of 500 moves 380. Below a
    // height of 240 the step stays at one line, so it never reaches zero or turns negative.
    const float page = std::max(kLineStep, viewport()->rect().height - kLineStep);
    // Positive values move the content up and show what lies below. Opposite keys cancel out, and
    // ScrollBy ignores a zero sum.
    float keys = 0.0f;
    // While the keyboard's focus is on a control in this list, the arrows move
    // the focus (which keeps itself in view) rather than the list.
    const bool arrowsMoveFocus = FocusNavigator::ShowsFocus() && content_ &&
                                 FocusNavigator::Focused()->transform()->IsChildOf(content_.get());
    if (!arrowsMoveFocus && Input::GetKeyDown(KeyCode::DownArrow)) keys += kLineStep;
    if (!arrowsMoveFocus && Input::GetKeyDown(KeyCode::UpArrow)) keys -= kLineStep;
    if (Input::GetKeyDown(KeyCode::PageDown)) keys += page;
    if (Input::GetKeyDown(KeyCode::PageUp)) keys -= page;
    ScrollBy({0.0f, keys});
}

void ScrollRect::LateUpdate() {
    // Catches content or viewport changes that no scroll caused, such as a list that shrank; this
    // correction does not raise onValueChanged.
    if (!dragging_) Clamp();
}

}  // namespace engine
