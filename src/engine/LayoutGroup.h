#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/RectOffset.h"
#include "engine/TextAnchor.h"

namespace engine {

class RectTransform;

// Base of the components that place their children: they own the children's
// positions (and, where they control child size, their sizes) and report a
// preferred size of their own for fitters and enclosing layouts. Placement
// sets each child's anchors and pivot reference to the parent's top-left
// corner. Layout runs in Canvas::ForceUpdateCanvases, not on every change.
class LayoutGroup : public Behaviour {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Children that take part: active, and not marked ignoreLayout.
    std::vector<RectTransform*> LayoutChildren() const;
    // The same into `out` (cleared first), reusing its storage: layouts run
    // every frame.
    void LayoutChildren(std::vector<RectTransform*>& out) const;

    // The size the group wants for its children, canvas units.
    virtual glm::vec2 PreferredSize() const = 0;
    // Places (and sizes) the children inside the group's current rectangle.
    virtual void Arrange() = 0;

    // Recomputes the layout input now (for components that change cell sizes
    // and want the result before the next canvas update).
    void CalculateLayoutInputHorizontal() { cachedPreferred_ = PreferredSize(); }
    void CalculateLayoutInputVertical() { cachedPreferred_ = PreferredSize(); }
    glm::vec2 preferredSizeCached() const { return cachedPreferred_; }

  protected:
    RectTransform* rectTransform() const;
    // Puts a child's rectangle at (x, y) from the parent's top-left corner
    // (y measured downward) with the given size.
    static void Place(RectTransform& child, float x, float y, float width, float height);

  private:
    glm::vec2 cachedPreferred_{0.0f};
};

}  // namespace engine
