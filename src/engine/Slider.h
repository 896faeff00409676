#pragma once

#include "engine/Event.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"

namespace engine {

// A value between minValue and maxValue (whole numbers optionally), set by
// pressing or dragging along the slide area: the handle's parent rectangle,
// else the fill's parent, else the slider's own. The fill rectangle's anchors
// and the handle's anchors follow the value. onValueChanged is raised when the
// value changes, except through SetValueWithoutNotify.
class Slider : public Selectable, public IDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool v);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);

    float value() const { return value_; }
    void setValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    RectTransform* fillRect() const { return fill_.get(); }
    void setFillRect(RectTransform* rt);
    RectTransform* handleRect() const { return handle_.get(); }
    void setHandleRect(RectTransform* rt);

    Event<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const glm::vec2& screen);
    RectTransform* slideArea() const;

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fill_;
    Ref<RectTransform> handle_;
    Event<float> onValueChanged_;
};

}  // namespace engine
