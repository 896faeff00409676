/*
 * Collects the children that take part in a layout and positions them in coordinates measured from
 * the parent's top-left corner.
 */
#include "engine/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/LayoutElement.h"
#include "engine/RectTransform.h"

namespace engine {

RectTransform* LayoutGroup::rectTransform() const {
    return AsRectTransform(transform());
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    LayoutChildren(out);
    return out;
}

void LayoutGroup::LayoutChildren(std::vector<RectTransform*>& out) const {
    out.clear();
    Transform* t = transform();
    for (size_t i = 0; i < t->childCount(); ++i) {
        auto* child = AsRectTransform(t->GetChild(i));
        // Tests the child's own active flag, so an inactive parent does not empty the list.
        if (!child || !child->gameObject()->activeSelf()) continue;
        auto* element = child->GetComponent<LayoutElement>();
        if (element && element->enabled() && element->ignoreLayout) continue;
        out.push_back(child);
    }
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float width, float height) {
    child.setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child.setSizeDelta({width, height});
    glm::vec2 pivot = child.pivot();
    // Moves from corner to pivot and flips y to point up: a 100 by 40 child at (10, 20) with a
    // centred pivot lands at (60, -40).
    child.setAnchoredPosition({x + pivot.x * width, -(y + (1.0f - pivot.y) * height)});
}

}  // namespace engine
