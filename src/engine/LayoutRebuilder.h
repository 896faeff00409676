#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class GameObject;
class RectTransform;

// Runs the layout of one interface tree: top-down, each content size fitter
// sizes its element from its preferred size, then each layout group places its
// children, then the children are visited. Preferred sizes come from a
// LayoutElement, else a layout group, else a graphic's measure (texts), else
// the element's current size.
class LayoutRebuilder {
  public:
    static void Rebuild(RectTransform& root);
    // The same, visiting only the objects in `relevant` (sorted): those with a
    // layout group or size fitter and their ancestors. Other subtrees hold no
    // layout work, so skipping them changes nothing.
    static void Rebuild(RectTransform& root, const std::vector<const GameObject*>& relevant);
    // The preferred size of an element as layouts see it, canvas units.
    static glm::vec2 PreferredSize(const RectTransform& element);
    // Flexible weights (0 when none) of an element.
    static glm::vec2 FlexibleSize(const RectTransform& element);
    // The size an element takes in a layout on an axis when its group does not
    // control that axis: the fitted size for fitted axes, else its current size.
    static float UncontrolledSize(const RectTransform& element, int axis);
};

}  // namespace engine
