#pragma once

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/EventSystemHandlers.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"

namespace engine {

// Scrolls a content rectangle inside a viewport by dragging, by the mouse wheel
// turned over the viewport, and (vertical views) by the arrow keys, a line at a
// time, and Page Up / Page Down, a viewport at a time. Movement is
// clamped: content larger than the viewport cannot be dragged past its edges,
// and smaller content stays at the top (vertical) or left (horizontal). A drag
// that starts on a button inside the content scrolls instead of clicking it.
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* rt) { content_ = Ref<RectTransform>(rt); }
    // The visible area; its own rectangle when unset.
    RectTransform* viewport() const;
    void setViewport(RectTransform* rt) { viewport_ = Ref<RectTransform>(rt); }
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool v) { horizontal_ = v; }
    bool vertical() const { return vertical_; }
    void setVertical(bool v) { vertical_ = v; }

    // 0..1 per axis: x 0 = left edge shown, y 1 = top edge shown.
    glm::vec2 normalizedPosition() const;
    void setNormalizedPosition(const glm::vec2& p);

    Event<glm::vec2>& onValueChanged() { return onValueChanged_; }

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    // Pulls the content back inside its limits.
    void Clamp();

    // Canvas units moved by one wheel notch or one arrow key press.
    static constexpr float kLineStep = 120.0f;

  protected:
    void Update() override;
    void LateUpdate() override;

  private:
    // Content bounds in the viewport's own space.
    bool ContentBounds(Rect& bounds) const;
    // Moves the content by `delta` canvas units, within its limits.
    void ScrollBy(glm::vec2 delta);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = false;
    bool vertical_ = true;
    bool dragging_ = false;
    Event<glm::vec2> onValueChanged_;
};

}  // namespace engine
