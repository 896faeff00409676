#pragma once

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Color.h"

namespace engine {

class Canvas;
class RectTransform;

// Base of the interface elements the renderer draws (images, texts). Its object
// must have a RectTransform (RectTransform::CreateObject makes such objects).
// A graphic with raycastTarget is what pointers hit: the event system takes the
// top-most one under the pointer and routes the event up from its object.
class Graphic : public Behaviour {
  public:
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool v) { raycastTarget_ = v; }

    // Colour multiplied in by a control's transition (normal, pressed, ...).
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }

    // What the renderer draws: colour times tint, alpha times canvas groups.
    Color effectiveColor() const;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Whether a screen point falls on this graphic (inside its rectangle).
    virtual bool Raycast(const glm::vec2& screenPoint) const;
    // The size this graphic would like in a layout, canvas units; by default its
    // current rectangle's size.
    virtual glm::vec2 preferredSize() const;

  private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
