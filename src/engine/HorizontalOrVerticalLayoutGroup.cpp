/*
 * Measures and places children along one line, with the same code for rows and columns: "along" is
 * the axis the children follow and "across" the other, both used as vector indices. PreferredSize
 * sums sizes along and takes the largest across. Arrange first gathers every child's size and
 * flexible weight, then deals with the spare space by stretching children, spreading them apart or
 * shifting the whole run, and finally places them from the top-left padding.
 */
#include "engine/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/LayoutRebuilder.h"
#include "engine/RectTransform.h"

namespace engine {

glm::vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    const int along = vertical_ ? 1 : 0;
    const int across = 1 - along;
    const bool control[2] = {childControlWidth, childControlHeight};
    std::vector<RectTransform*>& children = measured_;
    LayoutChildren(children);
    float sum = 0.0f;
    float widest = 0.0f;
    for (RectTransform* child : children) {
        glm::vec2 pref = LayoutRebuilder::PreferredSize(*child);
        float a = control[along] ? pref[along] : LayoutRebuilder::UncontrolledSize(*child, along);
        float c =
            control[across] ? pref[across] : LayoutRebuilder::UncontrolledSize(*child, across);
        sum += a;
        widest = std::max(widest, c);
    }
    // Spacing lies only between children; the check keeps the unsigned size() - 1 from wrapping
    // when there are none.
    if (!children.empty()) sum += spacing * static_cast<float>(children.size() - 1);
    glm::vec2 size;
    size[along] = sum + (vertical_ ? padding.vertical() : padding.horizontal());
    size[across] = widest + (vertical_ ? padding.horizontal() : padding.vertical());
    return size;
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    RectTransform* self = rectTransform();
    if (!self) return;
    std::vector<RectTransform*>& children = arranged_;
    LayoutChildren(children);
    if (children.empty()) return;
    // Reversing the list before measuring keeps the per-index size arrays matched to the children.
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    const int along = vertical_ ? 1 : 0;
    const int across = 1 - along;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    glm::vec2 inner = self->rect().size() - glm::vec2(padding.horizontal(), padding.vertical());
    // Leading padding on each axis, measured from the top-left corner.
    const glm::vec2 lead{padding.left, padding.top};

    const size_t n = children.size();
    std::vector<float>& sizeAlong = sizeAlong_;
    std::vector<float>& sizeAcross = sizeAcross_;
    std::vector<float>& flex = flex_;
    sizeAlong.assign(n, 0.0f);
    sizeAcross.assign(n, 0.0f);
    flex.assign(n, 0.0f);
    float total = spacing * static_cast<float>(n - 1);
    float flexTotal = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 pref = LayoutRebuilder::PreferredSize(*children[i]);
        glm::vec2 flexible = LayoutRebuilder::FlexibleSize(*children[i]);
        sizeAlong[i] =
            control[along] ? pref[along] : LayoutRebuilder::UncontrolledSize(*children[i], along);
        if (control[across]) {
            // Across the line a child fills the inner size if forced or flexible; otherwise it
            // gets its preferred size, capped at the inner size.
            sizeAcross[i] = expand[across] || flexible[across] > 0.0f
                                ? inner[across]
                                : std::min(pref[across], inner[across]);
        } else {
            sizeAcross[i] = LayoutRebuilder::UncontrolledSize(*children[i], across);
        }
        // Force expand gives each child a weight of at least 1, while a larger flexible size keeps
        // its own weight.
        flex[i] = std::max(flexible[along], expand[along] ? 1.0f : 0.0f);
        total += sizeAlong[i];
        flexTotal += flex[i];
    }

    // When this is zero or negative nothing shrinks: the run starts at the leading padding and may
    // pass the far edge.
    float spare = inner[along] - total;
    float offset = 0.0f;
    if (spare > 0.0f && control[along] && flexTotal > 0.0f) {
        // Shares the spare space by weight: with 100 spare and weights 1 and 3, the children grow
        // by 25 and 75, which fills the inner size exactly.
        for (size_t i = 0; i < n; ++i) sizeAlong[i] += spare * flex[i] / flexTotal;
    } else if (spare > 0.0f && expand[along] && !control[along]) {
        // Children keep their size; the row is spread so that each takes an equal slot.
        float slot = spare / static_cast<float>(n);
        float pos = lead[along];
        for (size_t i = 0; i < n; ++i) {
            // Half a slot goes before the child and half after: 60 spare over 3 children gives
            // slots of 20, so the first starts 10 in and the last ends 10 before the edge.
            float start = pos + slot * 0.5f;
            float crossOffset = (inner[across] - sizeAcross[i]) *
                                (vertical_ ? HorizontalFraction(childAlignment)
                                           : VerticalFractionFromTop(childAlignment));
            glm::vec2 at;
            at[along] = start;
            at[across] = lead[across] + crossOffset;
            glm::vec2 size;
            size[along] = sizeAlong[i];
            size[across] = sizeAcross[i];
            Place(*children[i], at.x, at.y, size.x, size.y);
            pos += sizeAlong[i] + slot + spacing;
        }
        return;
    } else if (spare > 0.0f) {
        // No child takes the spare space here, so the alignment decides where the run sits: a
        // fraction of 0.5 with 80 spare shifts it by 40.
        offset = spare * (vertical_ ? VerticalFractionFromTop(childAlignment)
                                    : HorizontalFraction(childAlignment));
    }

    float pos = lead[along] + offset;
    for (size_t i = 0; i < n; ++i) {
        // Each child is aligned across on its own; one larger than the inner size gets a negative
        // offset unless the fraction is 0.
        float crossOffset =
            (inner[across] - sizeAcross[i]) * (vertical_ ? HorizontalFraction(childAlignment)
                                                         : VerticalFractionFromTop(childAlignment));
        glm::vec2 at;
        at[along] = pos;
        at[across] = lead[across] + crossOffset;
        glm::vec2 size;
        size[along] = sizeAlong[i];
        size[across] = sizeAcross[i];
        Place(*children[i], at.x, at.y, size.x, size.y);
        pos += sizeAlong[i] + spacing;
    }
}

}  // namespace engine
