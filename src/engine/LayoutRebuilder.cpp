/*
 * Measures elements and walks a tree of rectangles to lay it out. Both Rebuild overloads share
 * RebuildNode, which handles a parent before its children, so each child is visited after its
 * parent's group has arranged it. The measuring functions change nothing themselves and treat a
 * disabled component as absent.
 */
#include "engine/LayoutRebuilder.h"

#include <algorithm>

#include "engine/ContentSizeFitter.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/LayoutElement.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"

namespace engine {

namespace {

template <class T>
T* Enabled(const RectTransform& element) {
    T* c = element.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

}  // namespace

// A layout group wins over a graphic on the same element, and a LayoutElement then overrides each
// axis separately. The minimum comes last: preferred width 80 with minimum 100 gives 100.
glm::vec2 LayoutRebuilder::PreferredSize(const RectTransform& element) {
    glm::vec2 size = element.rect().size();
    if (auto* group = Enabled<LayoutGroup>(element)) {
        size = group->PreferredSize();
    } else if (auto* graphic = Enabled<Graphic>(element)) {
        size = graphic->preferredSize();
    }
    if (auto* le = Enabled<LayoutElement>(element)) {
        if (le->preferredWidth >= 0.0f) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0.0f) size.y = le->preferredHeight;
        if (le->minWidth >= 0.0f) size.x = std::max(size.x, le->minWidth);
        if (le->minHeight >= 0.0f) size.y = std::max(size.y, le->minHeight);
    }
    return size;
}

glm::vec2 LayoutRebuilder::FlexibleSize(const RectTransform& element) {
    glm::vec2 flex{0.0f};
    if (auto* le = Enabled<LayoutElement>(element)) {
        // The unset value of -1 becomes a weight of 0.
        flex.x = std::max(0.0f, le->flexibleWidth);
        flex.y = std::max(0.0f, le->flexibleHeight);
    }
    return flex;
}

float LayoutRebuilder::UncontrolledSize(const RectTransform& element, int axis) {
    auto* fitter = Enabled<ContentSizeFitter>(element);
    if (fitter && fitter->fit(axis) != ContentSizeFitter::FitMode::Unconstrained) {
        return PreferredSize(element)[axis];
    }
    return element.rect().size()[axis];
}

namespace {

// A null `relevant` visits every child. Otherwise the list must be sorted by pointer for the
// binary search, and leaving out a child skips its whole subtree. The root itself is not looked
// up.
void RebuildNode(RectTransform& root, const std::vector<const GameObject*>* relevant) {
    if (!root.gameObject()->activeInHierarchy()) return;
    if (auto* fitter = Enabled<ContentSizeFitter>(root)) {
        // Both axes are measured before either is resized, so fitting the width does not affect
        // the height used here.
        glm::vec2 preferred = LayoutRebuilder::PreferredSize(root);
        for (int axis = 0; axis < 2; ++axis) {
            if (fitter->fit(axis) != ContentSizeFitter::FitMode::Unconstrained) {
                root.SetSizeWithCurrentAnchors(axis, preferred[axis]);
            }
        }
    }
    if (auto* group = Enabled<LayoutGroup>(root)) {
        // The group arranges after the fitter has run, so it works within the fitted size. One
        // call is enough, as the horizontal and vertical variants both store the full preferred
        // size.
        group->CalculateLayoutInputHorizontal();
        group->Arrange();
    }
    for (size_t i = 0; i < root.childCount(); ++i) {
        Transform* child = root.GetChild(i);
        if (relevant && !std::binary_search(relevant->begin(), relevant->end(),
                                            static_cast<const GameObject*>(child->gameObject())))
            continue;
        if (auto* rect = dynamic_cast<RectTransform*>(child)) RebuildNode(*rect, relevant);
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    RebuildNode(root, nullptr);
}

void LayoutRebuilder::Rebuild(RectTransform& root, const std::vector<const GameObject*>& relevant) {
    RebuildNode(root, &relevant);
}

}  // namespace engine
