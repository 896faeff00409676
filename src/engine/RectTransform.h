#pragma once

#include <array>
#include <string>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/Rect.h"
#include "engine/Transform.h"

namespace engine {

class Canvas;
class GameObject;

// The transform of an interface element: a rectangle placed relative to its
// parent's rectangle by anchors (fractions of the parent's size), a pivot
// (fraction of its own size), a size delta and an anchored position.
//
// The anchored position is the object's localPosition x and y: the offset of
// the pivot from the anchor reference point (the anchors' rectangle at the
// pivot's fractions). So a tween of the local position moves the element, and
// a tween of local scale or z rotation scales or turns it about its pivot.
// Transform::position() of an interface object is not its place on screen; use
// GetWorldCorners, screenRect or the conversions here, which work in screen
// pixels (origin bottom-left, y up). Units inside a canvas are canvas units:
// pixels divided by the canvas's scale factor.
class RectTransform : public Transform {
  public:
    RectTransform() { isRect_ = true; }
    // A new interface object (with a RectTransform) under parent.
    static GameObject* CreateObject(std::string name, Transform* parent = nullptr);

    const glm::vec2& anchorMin() const { return anchorMin_; }
    void setAnchorMin(const glm::vec2& a) { anchorMin_ = a; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    void setAnchorMax(const glm::vec2& a) { anchorMax_ = a; }
    void setAnchors(const glm::vec2& min, const glm::vec2& max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    const glm::vec2& pivot() const { return pivot_; }
    void setPivot(const glm::vec2& p) { pivot_ = p; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(const glm::vec2& s) { sizeDelta_ = s; }
    glm::vec2 anchoredPosition() const { return {localPosition().x, localPosition().y}; }
    void setAnchoredPosition(const glm::vec2& p);

    // Fills the parent (anchors 0..1, no size delta, centred).
    void Stretch();
    // Edges of the rectangle relative to the anchors' corners.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void setOffsetMin(const glm::vec2& v);
    void setOffsetMax(const glm::vec2& v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own space (relative to the pivot), canvas units.
    Rect rect() const;
    // Size of the parent's rectangle (the screen in canvas units for a canvas).
    glm::vec2 parentSize() const;
    RectTransform* parentRect() const;

    // Own space (relative to the pivot, canvas units) to screen pixels.
    glm::mat3 localToScreenMatrix() const;
    glm::vec2 LocalToScreenPoint(const glm::vec2& local) const;
    // False when the matrix cannot be inverted (zero scale).
    bool ScreenPointToLocalPoint(const glm::vec2& screen, glm::vec2& local) const;
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec2, 4> GetWorldCorners() const;
    // The screen-pixel bounds of the corners.
    Rect screenRect() const;
    bool ContainsScreenPoint(const glm::vec2& screen) const;

    // The canvas this element belongs to (on itself or an ancestor).
    Canvas* canvas() const;

  private:
    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
};

// The transform as a RectTransform, or null: a flag test instead of a cast at
// run time, for the look-ups interface code makes every frame.
inline RectTransform* AsRectTransform(Transform* t) {
    return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
}
inline const RectTransform* AsRectTransform(const Transform* t) {
    return t && t->isRectTransform() ? static_cast<const RectTransform*>(t) : nullptr;
}

}  // namespace engine
