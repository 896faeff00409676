/*
 * Derives what drawing and pointer tests need from a graphic's colours, ancestors and rectangle.
 * Without a RectTransform, raycasts miss and the preferred size is zero.
 */
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

Color Graphic::effectiveColor() const {
    Color c = color_ * tint_;
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

RectTransform* Graphic::rectTransform() const {
    return AsRectTransform(transform());
}

Canvas* Graphic::canvas() const {
    // Inactive ancestors count too, so a graphic in a hidden subtree still finds its canvas.
    return GetComponentInParent<Canvas>(true);
}

bool Graphic::Raycast(const glm::vec2& screenPoint) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

glm::vec2 Graphic::preferredSize() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect().size() : glm::vec2(0.0f);
}

}  // namespace engine
